/*
 * Spells out a device's lacks in the fixed order of its name table.
 */
#include "serial/device_capabilities.h"

#include <array>
#include <utility>

namespace tavex {

namespace {

constexpr std::array<std::pair<DeviceCapability, const char*>, 4> kCapabilityNames = {{
    {DeviceCapability::kModemLines, "modem lines"},
    {DeviceCapability::kLineErrorCounts, "line-error counts"},
    {DeviceCapability::kLowLatency, "a low-latency mode"},
    {DeviceCapability::kOutputQueueCount, "an output-queue count"},
}};

} // namespace

std::string DeviceCapabilities::Lacking() const
{
    std::string lacking;
    for (const auto& [capability, name] : kCapabilityNames) {
        if (!Has(capability)) {
            // First name bare, later ones after a comma: lacking modem lines and low latency gives
            // "modem lines, a low-latency mode".
            lacking += (lacking.empty() ? "" : ", ") + std::string(name);
        }
    }
    return lacking;
}

} // namespace tavex
