// The port list read from a sysfs tree laid out here, shaped as the kernel
// lays out an 8250 UART and its empty slots (before and after the serial
// core's own port layer), a USB serial adapter and a USB modem. The device
// nodes are FIFOs watched by inotify: the list stats them and opens none.

#include "cli/host/sysfs_serial_ports.h"
#include "support/scratch_directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavex {
namespace {

namespace fs = std::filesystem;

struct LaidFile {
    const char* path;
    std::string text;
};

struct LaidLink {
    const char* path;
    const char* target;  // from the root; laid as a relative link, as sysfs does
};


const std::vector<LaidFile> kFiles = {
    {"devices/platform/serial8250/tty/ttyS0/type", "4\n"},  // a 16550A
    {"devices/platform/serial8250/tty/ttyS1/type", "0\n"},  // an empty slot
    {"devices/pnp0/00:01/00:01:0/00:01:0.0/tty/ttyS2/type", "4\n"},
    {"devices/pci0000:00/0000:00:14.0/usb1/1-2/idVendor", "0403\n"},
    {"devices/pci0000:00/0000:00:14.0/usb1/1-2/idProduct", "6001\n"},
    {"devices/pci0000:00/0000:00:14.0/usb1/1-2/manufacturer", "FTDI\n"},
    {"devices/pci0000:00/0000:00:14.0/usb1/1-2/product", "FT232R USB UART\n"},
    {"devices/pci0000:00/0000:00:14.0/usb1/1-2/serial", "A50285BI\n"},
    {"devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/ttyUSB0/tty/ttyUSB0/dev", "188:0\n"},
    {"devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/ttyUSB9/tty/ttyUSB9/dev", "188:9\n"},
    {"devices/pci0000:00/0000:00:14.0/usb1/1-3/idVendor", "2341\n"},
    {"devices/pci0000:00/0000:00:14.0/usb1/1-3/idProduct", "0043\n"},
    {"devices/pci0000:00/0000:00:14.0/usb1/1-3/manufacturer", std::string(5000, 'M')},  // no attribute is that long
    {"devices/pci0000:00/0000:00:14.0/usb1/1-3/1-3:1.0/tty/ttyACM0/dev", "166:0\n"},
    {"devices/virtual/tty/tty0/dev", "4:0\n"},
    {"devices/virtual/tty/ptmx/dev", "5:2\n"},
};

const std::vector<LaidLink> kLinks = {
    {"class/tty/ttyS0", "devices/platform/serial8250/tty/ttyS0"},
    {"class/tty/ttyS1", "devices/platform/serial8250/tty/ttyS1"},
    {"class/tty/ttyS3", "devices/platform/serial8250/tty/ttyS3"},
    {"devices/platform/serial8250/tty/ttyS0/device", "devices/platform/serial8250"},
    {"devices/platform/serial8250/tty/ttyS1/device", "devices/platform/serial8250"},
    {"devices/platform/serial8250/tty/ttyS3/device", "devices/platform/serial8250"},
    {"devices/platform/serial8250/driver", "bus/platform/drivers/serial8250"},
    // Kernel 6.5 on: a port and a controller of the serial core above the tty.
    {"class/tty/ttyS2", "devices/pnp0/00:01/00:01:0/00:01:0.0/tty/ttyS2"},
    {"devices/pnp0/00:01/00:01:0/00:01:0.0/tty/ttyS2/device", "devices/pnp0/00:01/00:01:0/00:01:0.0"},
    {"devices/pnp0/00:01/00:01:0/00:01:0.0/driver", "bus/serial-base/drivers/port"},
    {"devices/pnp0/00:01/00:01:0/driver", "bus/serial-base/drivers/ctrl"},
    {"devices/pnp0/00:01/driver", "bus/pnp/drivers/serial"},
    // A tty whose device link loops on itself.
    {"class/tty/ttyS4", "devices/platform/serial8250/tty/ttyS4"},
    {"devices/platform/serial8250/tty/ttyS4/device", "devices/platform/serial8250/tty/ttyS4/device"},
    {"class/tty/ttyUSB0", "devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/ttyUSB0/tty/ttyUSB0"},
    {"devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/ttyUSB0/tty/ttyUSB0/device",
     "devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/ttyUSB0"},
    {"devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/ttyUSB0/driver", "bus/usb-serial/drivers/ftdi_sio"},
    {"devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/driver", "bus/usb/drivers/ftdi_sio"},
    {"devices/pci0000:00/0000:00:14.0/usb1/1-2/driver", "bus/usb/drivers/usb"},
    {"class/tty/ttyUSB9", "devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/ttyUSB9/tty/ttyUSB9"},
    {"devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/ttyUSB9/tty/ttyUSB9/device",
     "devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/ttyUSB9"},
    {"class/tty/ttyACM0", "devices/pci0000:00/0000:00:14.0/usb1/1-3/1-3:1.0/tty/ttyACM0"},
    {"devices/pci0000:00/0000:00:14.0/usb1/1-3/1-3:1.0/tty/ttyACM0/device",
     "devices/pci0000:00/0000:00:14.0/usb1/1-3/1-3:1.0"},
    {"devices/pci0000:00/0000:00:14.0/usb1/1-3/1-3:1.0/driver", "bus/usb/drivers/cdc_acm"},
    {"class/tty/tty0", "devices/virtual/tty/tty0"},
    {"class/tty/ptmx", "devices/virtual/tty/ptmx"},
};

// The device nodes; ttyUSB9 has none.
const std::vector<std::string> kNodes = {"ttyS0", "ttyS1", "ttyS2", "ttyS3", "ttyS4", "ttyUSB0", "ttyACM0", "tty0",
                                         "ptmx"};

struct ListedPort {
    std::string name;
    std::string driver;
    std::string usbIds;
    std::string manufacturer;
    std::string product;
    std::string serialNumber;
    bool operator==(const ListedPort&) const = default;
};

std::ostream& operator<<(std::ostream& stream, const ListedPort& port)
{
    return stream << port.name << " [" << port.driver << "] " << port.usbIds << " '" << port.manufacturer << "' '"
                  << port.product << "' '" << port.serialNumber << "'";
}

class SysfsTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const std::string folder : {"bus/platform/drivers/serial8250", "bus/serial-base/drivers/port",
                                         "bus/serial-base/drivers/ctrl", "bus/pnp/drivers/serial",
                                         "bus/usb-serial/drivers/ftdi_sio", "bus/usb/drivers/ftdi_sio",
                                         "bus/usb/drivers/usb", "bus/usb/drivers/cdc_acm",
                                         "devices/platform/serial8250/tty/ttyS3", "devices/platform/serial8250/tty/ttyS4",
                                         "class/tty"}) {
            fs::create_directories(sys / folder);
        }
        for (const LaidFile& file : kFiles) {
            fs::create_directories((sys / file.path).parent_path());
            std::ofstream(sys / file.path, std::ios::binary) << file.text;
        }
        // A type that is a FIFO: reading it would wait for a writer forever.
        ASSERT_EQ(::mkfifo((sys / "devices/platform/serial8250/tty/ttyS3/type").c_str(), 0600), 0);
        for (const LaidLink& link : kLinks) {
            const fs::path at = sys / link.path;
            fs::create_directory_symlink(fs::relative(sys / link.target, at.parent_path()), at);
        }
        fs::create_directories(dev);
        for (const std::string& node : kNodes) {
            ASSERT_EQ(::mkfifo((dev / node).c_str(), 0600), 0);
        }
    }

    std::vector<ListedPort> Listed() const
    {
        std::vector<ListedPort> listed;
        for (const SerialPortEntry& port : SerialPortsInSysfs(sys, dev)) {
            EXPECT_EQ(fs::path(port.device).parent_path(), dev);
            char ids[16] = "";
            if (port.vendorId && port.productId) {
                std::snprintf(ids, sizeof ids, "%04x:%04x", unsigned{*port.vendorId}, unsigned{*port.productId});
            }
            listed.push_back({fs::path(port.device).filename().string(), port.driver, ids, port.manufacturer,
                              port.product, port.serialNumber});
        }
        std::sort(listed.begin(), listed.end(), [](const auto& left, const auto& right) { return left.name < right.name; });
        return listed;
    }

    test::ScratchDirectory scratch;
    fs::path sys = fs::path(scratch.Path()) / "sys";
    fs::path dev = fs::path(scratch.Path()) / "dev";
};

// Each port as sysfs tells it. Left out: the empty slot (ttyS1), the tty
// whose device link loops (ttyS4), the port without a node (ttyUSB9), the
// virtual terminal and the pseudo-terminal multiplexer. ttyS3's type cannot
// be read, so it is not known to be empty and is listed.
TEST_F(SysfsTree, ListEachPortWithItsDriverAndUsbDevice)
{
    const std::vector<ListedPort> expected = {
        {"ttyACM0", "cdc_acm", "2341:0043", "", "", ""},
        {"ttyS0", "serial8250", "", "", "", ""},
        {"ttyS2", "serial", "", "", "", ""},
        {"ttyS3", "serial8250", "", "", "", ""},
        {"ttyUSB0", "ftdi_sio", "0403:6001", "FTDI", "FT232R USB UART", "A50285BI"},
    };
    EXPECT_EQ(Listed(), expected);
}

TEST_F(SysfsTree, ListWithoutOpeningAnyDeviceNode)
{
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, dev.c_str(), IN_OPEN), 0);
    const auto openedNodes = [watch] {
        std::vector<std::string> names;
        alignas(inotify_event) char events[4096];
        for (ssize_t length; (length = ::read(watch, events, sizeof events)) > 0;) {
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                names.emplace_back(event->len > 0 ? event->name : "");
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return names;
    };

    EXPECT_FALSE(Listed().empty());
    EXPECT_EQ(openedNodes(), std::vector<std::string>{});

    // The watch sees an open: the emptiness above is the list's, not the watch's.
    const int opened = ::open((dev / "ttyS0").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(opened, 0);
    ::close(opened);
    EXPECT_EQ(openedNodes(), std::vector<std::string>{"ttyS0"});
    ::close(watch);
}

TEST(SysfsSerialPorts, ListNothingWhereThereIsNoSysfs)
{
    test::ScratchDirectory scratch;
    EXPECT_TRUE(SerialPortsInSysfs(fs::path(scratch.Path()) / "sys", fs::path(scratch.Path()) / "dev").empty());
}

} // namespace
} // namespace tavex
