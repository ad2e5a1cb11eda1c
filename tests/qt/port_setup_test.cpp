// The line settings as QSerialPort takes them.

#include "serial/qt/port_setup.h"

#include <gtest/gtest.h>

namespace tavex {
namespace {

// One line-settings string and the Qt enumerators that applying its parsed form should leave on a
// QSerialPort.
struct QtSettingsCase {
    const char* text;
    QSerialPort::Parity parity;
    QSerialPort::DataBits dataBits;
    QSerialPort::StopBits stopBits;
};

TEST(ApplyLineSettings, GivesQSerialPortEachValue)
{
    // The cases cover all five parity letters, data bits from 5 to 8, one and two stop bits, and
    // speeds from 110 to 256000.
    const QtSettingsCase cases[] = {
        {"19200,N,8,1", QSerialPort::NoParity, QSerialPort::Data8, QSerialPort::OneStop},
        {"57600,E,7,2", QSerialPort::EvenParity, QSerialPort::Data7, QSerialPort::TwoStop},
        {"110,O,5,1", QSerialPort::OddParity, QSerialPort::Data5, QSerialPort::OneStop},
        {"256000,M,6,2", QSerialPort::MarkParity, QSerialPort::Data6, QSerialPort::TwoStop},
        {"9600,S,8,1", QSerialPort::SpaceParity, QSerialPort::Data8, QSerialPort::OneStop},
    };
    for (const QtSettingsCase& settings : cases) {
        SCOPED_TRACE(settings.text);
        const LineSettings parsed = *ParseLineSettings(settings.text);
        QSerialPort port;
        // ApplyLineSettings must accept every case before the port's values are compared.
        ASSERT_TRUE(ApplyLineSettings(port, parsed));
        // The baud rate is checked against the parsed value itself rather than a Qt constant, so
        // any speed, standard or not, is checked the same way.
        EXPECT_EQ(port.baudRate(), parsed.baudRate);
        EXPECT_EQ(port.parity(), settings.parity);
        EXPECT_EQ(port.dataBits(), settings.dataBits);
        EXPECT_EQ(port.stopBits(), settings.stopBits);
    }
}

// termios has no 1.5 stop bits: Qt would set one without a word.
TEST(PortCanRun, OneAndAHalfStopBitsOnlyWhereTheyAreSent)
{
    // Five data bits with one or two stop bits can run; only 1.5 stop bits, which termios cannot
    // express, is refused.
    EXPECT_TRUE(PortCanRun(*ParseLineSettings("9600,N,5,1")));
    EXPECT_TRUE(PortCanRun(*ParseLineSettings("9600,N,5,2")));
    EXPECT_FALSE(PortCanRun(*ParseLineSettings("9600,N,5,1.5")));
}

} // namespace
} // namespace tavex
