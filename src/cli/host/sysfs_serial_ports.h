#pragma once

// The serial ports of a Linux system, read from sysfs alone. Opening a port
// to ask the driver (TIOCGSERIAL) pulses DTR and can reset a keyboard, so the
// list never opens a device node: it stats them, nothing more.

#include "cli/host/serial_port_entry.h"

#include <filesystem>
#include <vector>

namespace tavex {

// Every tty under SYS_ROOT/class/tty that stands for hardware (it has a
// device) and has a node under DEV_ROOT, unordered. A serial-core port whose
// `type` is 0 is an empty slot (the 8250 driver registers four whether or not
// UARTs answer) and is left out. The driver is the first one above the tty
// that is not the serial core's own port layer; the USB ids, maker, product
// and serial number come from the nearest USB device above it.
std::vector<SerialPortEntry> SerialPortsInSysfs(const std::filesystem::path& sysRoot,
                                                const std::filesystem::path& devRoot);

} // namespace tavex
