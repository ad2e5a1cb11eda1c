/*
 * Translates the control's neutral line settings, handshaking value and modem-line requests into
 * QSerialPort calls, using lookup tables indexed by those values. ApplyLineSettings uses
 * short-circuiting, so it stops at the first setter the port refuses and leaves the later settings
 * unapplied.
 */
#include "serial/qt/port_setup.h"

#include <array>

namespace tavex {

namespace {

// Qt cannot combine RTS/CTS with XON/XOFF; for both, RTS/CTS alone is kept,
// as it is the one that really holds the sender back.
constexpr std::array<QSerialPort::FlowControl, 4> kFlowControls = {
    QSerialPort::NoFlowControl,    // 0 none
    QSerialPort::SoftwareControl,  // 1 XON/XOFF
    QSerialPort::HardwareControl,  // 2 RTS/CTS
    QSerialPort::HardwareControl,  // 3 RTS/CTS and XON/XOFF
};

// Indexed by the neutral values.
constexpr std::array<QSerialPort::Parity, 5> kParities = {
    QSerialPort::NoParity, QSerialPort::OddParity, QSerialPort::EvenParity, QSerialPort::MarkParity,
    QSerialPort::SpaceParity};
constexpr std::array<QSerialPort::StopBits, 3> kStopBits = {QSerialPort::OneStop, QSerialPort::OneAndHalfStop,
                                                             QSerialPort::TwoStop};

} // namespace

bool PortCanRun(const LineSettings& settings)
{
    return settings.stopBits != StopBits::kOneAndHalf;
}

bool ApplyLineSettings(QSerialPort& port, const LineSettings& settings)
{
    // The parity and stop-bit enums are used directly as table indices, so they must run 0 to 4
    // and 0 to 2. The data bits are cast straight to Qt's DataBits, whose values are the bit
    // counts.
    return port.setBaudRate(settings.baudRate) && port.setParity(kParities[static_cast<std::size_t>(settings.parity)]) &&
           port.setDataBits(static_cast<QSerialPort::DataBits>(settings.dataBits)) &&
           port.setStopBits(kStopBits[static_cast<std::size_t>(settings.stopBits)]);
}

std::optional<QSerialPort::FlowControl> FlowControlFor(std::int32_t handshaking)
{
    // For example, 4 or -1 would index outside the table, so both return empty.
    if (handshaking < 0 || static_cast<std::size_t>(handshaking) >= kFlowControls.size()) {
        return std::nullopt;
    }
    return kFlowControls[static_cast<std::size_t>(handshaking)];
}

ModemLineResult SetModemLine(QSerialPort& port, ModemLine line, bool assert)
{
    const bool done = line == ModemLine::kDtr ? port.setDataTerminalReady(assert) : port.setRequestToSend(assert);
    if (done) {
        return ModemLineResult::kSet;
    }
    // An unsupported operation means the device lacks the line; any other error counts as a
    // failure. The error is cleared in both cases so it does not stay on the port.
    const bool unsupported = port.error() == QSerialPort::UnsupportedOperationError;
    port.clearError();
    return unsupported ? ModemLineResult::kNoSuchLine : ModemLineResult::kFailed;
}

} // namespace tavex
