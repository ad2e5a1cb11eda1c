/*
 * Gives the Linux view of serial ports: the sysfs entries under /sys matched to nodes in /dev, the
 * live holder of a port's lock file, and COM 1 to 16 paired with their device paths.
 * KnownCapabilities recognises only pseudo-terminal slaves, by their major number.
 */
#include "cli/host/serial_port_list.h"

#include "cli/host/device_access.h"
#include "cli/host/sysfs_serial_ports.h"
#include "serial/posix/port_lock_files.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace tavex {

std::vector<SerialPortEntry> ListSerialPorts() { return SerialPortsInSysfs("/sys", "/dev"); }

std::optional<long> PortHolder(const std::string& device) { return LiveLockHolder(device); }

// Unix 98 pseudo-terminals' slaves have majors 136 to 143 on Linux.
std::optional<DeviceCapabilities> KnownCapabilities(const std::string& device)
{
    constexpr unsigned kFirstPtyMajor = 136;
    constexpr unsigned kLastPtyMajor = 143;
    struct stat status{};
    if (::stat(device.c_str(), &status) != 0 || !S_ISCHR(status.st_mode)) {
        return std::nullopt;
    }
    const unsigned deviceMajor = major(status.st_rdev);
    // A node with major 136, such as /dev/pts/0, gets the pseudo-terminal capabilities. Any other
    // major, 4 for example, gets none, so nothing is known about it.
    if (deviceMajor < kFirstPtyMajor || deviceMajor > kLastPtyMajor) {
        return std::nullopt;
    }
    return PseudoTerminalCapabilities();
}

std::vector<ComMapping> ComPortMappings()
{
    std::vector<ComMapping> mappings;
    // Always sixteen entries, with no check here that a device is present.
    for (int comNumber = 1; comNumber <= 16; ++comNumber) {
        mappings.push_back({comNumber, ComDevicePath(comNumber)});
    }
    return mappings;
}

} // namespace tavex
