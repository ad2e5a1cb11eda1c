#pragma once

// What the device behind an open port can do beyond carrying bytes, as its
// back end finds out when it opens it: a pseudo-terminal has no modem lines
// and counts no line errors; a USB adapter's driver may have no low-latency
// mode. The control and the trace read these; a device's lack is declared,
// never hidden behind a call that pretends to succeed.

#include <cstdint>
#include <string>

namespace tavex {

enum class DeviceCapability : std::uint8_t {
    kModemLines = 1U << 0,        // DTR and RTS reach real lines
    kLineErrorCounts = 1U << 1,   // the driver counts framing, parity, overrun and break errors
    kLowLatency = 1U << 2,        // the driver can hand each received byte on at once
    kOutputQueueCount = 1U << 3,  // the driver tells the bytes it has not sent yet
};

class DeviceCapabilities {
public:
    constexpr DeviceCapabilities() = default;

    constexpr DeviceCapabilities& Add(DeviceCapability capability)
    {
        flags_ = static_cast<std::uint8_t>(flags_ | static_cast<std::uint8_t>(capability));
        return *this;
    }
    constexpr DeviceCapabilities& Remove(DeviceCapability capability)
    {
        flags_ = static_cast<std::uint8_t>(flags_ & ~static_cast<std::uint8_t>(capability));
        return *this;
    }
    constexpr bool Has(DeviceCapability capability) const
    {
        return (flags_ & static_cast<std::uint8_t>(capability)) != 0;
    }
    constexpr bool operator==(const DeviceCapabilities&) const = default;

    // What the device lacks, in words and in a fixed order ("modem lines,
    // line-error counts"); empty when it lacks nothing.
    std::string Lacking() const;

private:
    std::uint8_t flags_ = 0;
};

// What a pseudo-terminal can do: count its output queue (always empty, as
// its bytes pass to the other side at once), nothing more.
constexpr DeviceCapabilities PseudoTerminalCapabilities()
{
    DeviceCapabilities capabilities;
    capabilities.Add(DeviceCapability::kOutputQueueCount);
    return capabilities;
}

} // namespace tavex
