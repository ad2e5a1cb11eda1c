/*
 * Lists ports through QSerialPortInfo and adds each tty's kernel driver from its sysfs link,
 * without opening any port. PortHolder defers to lock files, KnownCapabilities spots
 * pseudo-terminals by device major, and ComPortMappings covers COM1 to COM16.
 */
#include "cli/host/serial_port_list.h"

#include "cli/host/device_access.h"
#include "serial/posix/port_lock_files.h"

#include <QFileInfo>
#include <QSerialPortInfo>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace tavex {

namespace {

// The kernel driver behind a tty, from sysfs: ftdi_sio, cp210x, serial8250.
std::string DriverOf(const QSerialPortInfo& info)
{
    const QFileInfo driver(QStringLiteral("/sys/class/tty/%1/device/driver").arg(info.portName()));
    // The link's last component names the driver; a tty without the link yields an empty string.
    return driver.exists() ? QFileInfo(driver.symLinkTarget()).fileName().toStdString() : std::string();
}

} // namespace

std::vector<SerialPortEntry> ListSerialPorts()
{
    std::vector<SerialPortEntry> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        SerialPortEntry port;
        port.device = info.systemLocation().toStdString();
        // Both ids or neither: one alone leaves both unset.
        if (info.hasVendorIdentifier() && info.hasProductIdentifier()) {
            port.vendorId = info.vendorIdentifier();
            port.productId = info.productIdentifier();
        }
        port.manufacturer = info.manufacturer().toStdString();
        port.product = info.description().toStdString();
        port.serialNumber = info.serialNumber().toStdString();
        port.driver = DriverOf(info);
        ports.push_back(std::move(port));
    }
    return ports;
}

std::optional<long> PortHolder(const std::string& device) { return LiveLockHolder(device); }

// Unix 98 pseudo-terminals' slaves have majors 136 to 143 on Linux.
std::optional<DeviceCapabilities> KnownCapabilities(const std::string& device)
{
    constexpr unsigned kFirstPtyMajor = 136;
    constexpr unsigned kLastPtyMajor = 143;
    struct stat status{};
    // A failed stat or anything but a character device stays unknown.
    if (::stat(device.c_str(), &status) != 0 || !S_ISCHR(status.st_mode)) {
        return std::nullopt;
    }
    const unsigned deviceMajor = major(status.st_rdev);
    // A major of 136 passes, while any major outside 136 to 143 returns empty.
    if (deviceMajor < kFirstPtyMajor || deviceMajor > kLastPtyMajor) {
        return std::nullopt;
    }
    return PseudoTerminalCapabilities();
}

std::vector<ComMapping> ComPortMappings()
{
    std::vector<ComMapping> mappings;
    // Every COM number from 1 to 16 gets a row, whatever ComDevicePath answers.
    for (int comNumber = 1; comNumber <= 16; ++comNumber) {
        mappings.push_back({comNumber, ComDevicePath(comNumber)});
    }
    return mappings;
}

} // namespace tavex
