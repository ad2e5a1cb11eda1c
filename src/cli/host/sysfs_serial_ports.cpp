#include "cli/host/sysfs_serial_ports.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <system_error>

namespace tavex {

namespace {

namespace fs = std::filesystem;

// A sysfs attribute holds a page at most; anything longer is not one.
constexpr std::size_t kAttributeLimit = 4096;
// sysfs puts a USB device a few folders above its tty: the interface, the
// usb-serial port, the tty folder. Further up is the bus, which has no ids.
constexpr int kFoldersToClimb = 8;

// The attribute's text without its line end; empty where it is missing,
// unreadable, longer than a page or not a regular file (a FIFO would block
// the read).
std::string Attribute(const fs::path& file)
{
    std::error_code error;
    if (!fs::is_regular_file(fs::status(file, error))) {
        return {};
    }
    std::ifstream stream(file, std::ios::binary);
    std::string text(kAttributeLimit + 1, '\0');
    stream.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(stream.gcount()));
    if (text.size() > kAttributeLimit) {
        return {};
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

std::optional<unsigned long> Number(const std::string& text, int base)
{
    unsigned long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::uint16_t> UsbId(const fs::path& file)
{
    const std::optional<unsigned long> id = Number(Attribute(file), 16);
    if (!id || *id > 0xffff) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(*id);
}

// The serial core (kernel 6.5 on) puts a port and a controller device of its
// own, bound to its serial-base bus, between the tty and the UART's driver.
bool SerialCoreLayer(const fs::path& driverLink)
{
    const fs::path drivers = driverLink.parent_path();
    return drivers.parent_path().filename() == "serial-base";
}

// The device folders from the tty's device up, while under SYS_ROOT/devices.
std::vector<fs::path> FoldersAbove(const fs::path& device, const fs::path& devicesRoot)
{
    std::vector<fs::path> folders;
    for (fs::path folder = device; folders.size() < kFoldersToClimb; folder = folder.parent_path()) {
        const auto [rootEnd, folderAt] = std::mismatch(devicesRoot.begin(), devicesRoot.end(), folder.begin(), folder.end());
        if (rootEnd != devicesRoot.end() || folderAt == folder.end()) {
            break;
        }
        folders.push_back(folder);
    }
    return folders;
}

std::string DriverOf(const std::vector<fs::path>& folders)
{
    for (const fs::path& folder : folders) {
        std::error_code error;
        const fs::path link = fs::read_symlink(folder / "driver", error);
        if (!error && !SerialCoreLayer(link)) {
            return link.filename().string();
        }
    }
    return {};
}

void AddUsbDevice(const std::vector<fs::path>& folders, SerialPortEntry& port)
{
    for (const fs::path& folder : folders) {
        const std::optional<std::uint16_t> vendorId = UsbId(folder / "idVendor");
        const std::optional<std::uint16_t> productId = UsbId(folder / "idProduct");
        if (vendorId && productId) {
            port.vendorId = vendorId;
            port.productId = productId;
            port.manufacturer = Attribute(folder / "manufacturer");
            port.product = Attribute(folder / "product");
            port.serialNumber = Attribute(folder / "serial");
            return;
        }
    }
}

bool EmptySlot(const fs::path& tty)
{
    return Number(Attribute(tty / "type"), 10) == 0UL;
}

std::optional<SerialPortEntry> PortOf(const fs::path& tty, const fs::path& devicesRoot, const fs::path& devRoot)
{
    std::error_code error;
    const fs::path device = fs::canonical(tty / "device", error);
    const fs::path node = devRoot / tty.filename();
    if (error || EmptySlot(tty) || !fs::exists(fs::symlink_status(node, error))) {
        return std::nullopt;
    }
    const std::vector<fs::path> folders = FoldersAbove(device, devicesRoot);
    SerialPortEntry port;
    port.device = node.string();
    port.driver = DriverOf(folders);
    AddUsbDevice(folders, port);
    return port;
}

} // namespace

std::vector<SerialPortEntry> SerialPortsInSysfs(const fs::path& sysRoot, const fs::path& devRoot)
{
    std::vector<SerialPortEntry> ports;
    std::error_code error;
    const fs::path devicesRoot = fs::canonical(sysRoot / "devices", error);
    if (error) {
        return ports;
    }
    for (fs::directory_iterator tty(sysRoot / "class" / "tty", error), end; !error && tty != end; tty.increment(error)) {
        if (std::optional<SerialPortEntry> port = PortOf(tty->path(), devicesRoot, devRoot)) {
            ports.push_back(std::move(*port));
        }
    }
    return ports;
}

} // namespace tavex
