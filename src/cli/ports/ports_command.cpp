/*
 * Lists the system's serial ports for the `ports` command, either as one text line per port or as
 * one JSON object per line. RunPortsCommand takes only `--json`, then gets the ports, sorts them
 * and merges in the COM mappings with WithComMappings. It then looks up each port's holder process
 * and known capabilities, and formats every port with PortLine or PortJson. All of the output goes
 * out in a single WriteOut call.
 */
#include "cli/ports/ports_command.h"

#include "cli/command_arguments.h"
#include "cli/exit_codes.h"
#include "cli/host/device_access.h"
#include "cli/host/serial_port_list.h"
#include "cli/output/console_output.h"
#include "cli/output/json_writer.h"
#include "cli/output/terminal_text.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

namespace tavex {

namespace {

std::string Hex16(std::uint16_t value)
{
    // Four lowercase hex digits: 0x1A2B becomes "1a2b". A 16-bit value never needs more than four
    // digits, so eight bytes hold the text and its terminator.
    char text[8];
    std::snprintf(text, sizeof text, "%04x", static_cast<unsigned>(value));
    return text;
}

std::string UsbIds(const SerialPortEntry& port)
{
    // Empty when either id is unknown, so PortLine leaves the part out.
    if (!port.vendorId || !port.productId) {
        return {};
    }
    return "usb " + Hex16(*port.vendorId) + ":" + Hex16(*port.productId);
}

std::string ComNames(const SerialPortEntry& port)
{
    // With comNumbers {3, 12} this gives "COM3,COM12"; with no numbers it gives an empty string.
    std::string names;
    for (const int comNumber : port.comNumbers) {
        names += names.empty() ? "COM" : ",COM";
        names += std::to_string(comNumber);
    }
    return names;
}

// ttyS2 before ttyS10, COM2 before COM10: a number at the end counts as one.
bool NaturallyBefore(const SerialPortEntry& left, const SerialPortEntry& right)
{
    // Splits a name into its prefix, the count of trailing digits, and the digits. Comparing the
    // count before the digits puts shorter numbers first: "ttyS2" gives ("ttyS", 1, "2") and
    // "ttyS10" gives ("ttyS", 2, "10"). For an all-digit or empty name, find_last_not_of returns
    // npos, and npos + 1 wraps to 0.
    const auto split = [](const std::string& name) {
        const std::size_t digits = name.find_last_not_of("0123456789") + 1;
        return std::make_tuple(name.substr(0, digits), name.size() - digits, name.substr(digits));
    };
    return split(left.device) < split(right.device);
}

} // namespace

std::vector<SerialPortEntry> WithComMappings(std::vector<SerialPortEntry> ports, const std::vector<ComMapping>& mappings)
{
    // Only the listed ports are sorted. Ports added below for unlisted mapped devices go at the
    // end, in mapping order.
    std::sort(ports.begin(), ports.end(), NaturallyBefore);
    for (const ComMapping& mapping : mappings) {
        // Ports are matched through SameDeviceKey rather than the raw path. Several mappings to
        // one device each add their number to the same entry.
        const std::string key = SameDeviceKey(mapping.device);
        const auto named = std::find_if(ports.begin(), ports.end(), [&](const SerialPortEntry& port) {
            return SameDeviceKey(port.device) == key;
        });
        if (named != ports.end()) {
            named->comNumbers.push_back(mapping.comNumber);
        } else if (DevicePresent(mapping.device)) {
            SerialPortEntry added;
            added.device = mapping.device;
            added.comNumbers.push_back(mapping.comNumber);
            ports.push_back(std::move(added));
        }
    }
    return ports;
}

std::string PortLine(const SerialPortEntry& port)
{
    // Every part is escaped, the device first. Empty parts are skipped, and each kept part is
    // preceded by two spaces.
    std::string line = TerminalSafe(port.device);
    const std::string usbIds = UsbIds(port);
    const std::string serial = port.serialNumber.empty() ? "" : "serial " + port.serialNumber;
    const std::string driver = port.driver.empty() ? "" : "driver " + port.driver;
    const std::string holder = port.holderPid ? "in use by process " + std::to_string(*port.holderPid) : "";
    for (const std::string& part :
         {ComNames(port), usbIds, port.manufacturer, port.product, serial, driver, port.systemName, holder}) {
        if (!part.empty()) {
            line += "  " + TerminalSafe(part);
        }
    }
    return line + "\n";
}

std::string PortJson(const SerialPortEntry& port)
{
    JsonObject json;
    json.Add("device", port.device);
    // The array is built by hand. A size above 1 means a number already follows the "[".
    std::string comNumbers = "[";
    for (const int comNumber : port.comNumbers) {
        if (comNumbers.size() > 1) {
            comNumbers += ',';
        }
        comNumbers += std::to_string(comNumber);
    }
    json.AddRaw("com", comNumbers + "]");
    // An unknown id is passed as empty text, the same as any other absent field.
    json.AddTextOrNull("vendorId", port.vendorId ? Hex16(*port.vendorId) : "");
    json.AddTextOrNull("productId", port.productId ? Hex16(*port.productId) : "");
    json.AddTextOrNull("manufacturer", port.manufacturer);
    json.AddTextOrNull("product", port.product);
    json.AddTextOrNull("serialNumber", port.serialNumber);
    json.AddTextOrNull("driver", port.driver);
    json.AddTextOrNull("systemName", port.systemName);
    // "busy" is true exactly when a holder process id is known.
    json.Add("busy", port.holderPid.has_value());
    if (port.holderPid) {
        json.Add("holderPid", std::int64_t{*port.holderPid});
    } else {
        json.AddNull("holderPid");
    }
    // What the device lacks, where that is known without opening it.
    if (port.capabilities) {
        json.Add("lacks", port.capabilities->Lacking());
    } else {
        json.AddNull("lacks");
    }
    return json.Text() + "\n";
}

int RunPortsCommand(std::span<const std::string_view> argumentList)
{
    bool json = false;
    CommandArguments arguments("tavexdl-cli ports", argumentList);
    // Any argument but `--json`, option or not, is a usage error. The argument is escaped before
    // it is echoed.
    while (arguments.Next()) {
        if (arguments.IsOption() && arguments.Current() == "--json") {
            json = true;
        } else {
            std::fprintf(stderr, "tavexdl-cli ports: unexpected argument '%s'\nusage: tavexdl-cli ports [--json]\n",
                         TerminalSafe(arguments.Current()).c_str());
            return kExitUsage;
        }
    }
    // Holder and capabilities are filled in after the merge, so ports added from a mapping get
    // them too.
    std::vector<SerialPortEntry> ports = WithComMappings(ListSerialPorts(), ComPortMappings());
    for (SerialPortEntry& port : ports) {
        port.holderPid = PortHolder(port.device);
        port.capabilities = KnownCapabilities(port.device);
    }
    // In JSON mode an empty list prints nothing. In text mode a note goes to stderr, and the exit
    // status is still ok.
    if (ports.empty() && !json) {
        WriteErr("tavexdl-cli ports: the system lists no serial port\n");
    }
    std::string text;
    for (const SerialPortEntry& port : ports) {
        text += json ? PortJson(port) : PortLine(port);
    }
    WriteOut(text);
    return kExitOk;
}

} // namespace tavex
