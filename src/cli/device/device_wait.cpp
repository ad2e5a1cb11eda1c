/*
 * Polls a device path every 50 ms until it is ready, can never be a serial device, the caller
 * stops, or the time runs out, and words the message for a device that never came.
 */
#include "cli/device/device_wait.h"

#include "cli/host/device_access.h"
#include "cli/host/thread_loop.h"
#include "text/format.h"

#include <chrono>
#include <thread>

namespace tavex {

DeviceWait WaitForDevice(const std::string& path, int seconds, const std::function<bool()>& stopped)
{
    constexpr auto kPoll = std::chrono::milliseconds(50);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (true) {
        // Pending events run first, so a stop they set is seen in this same round.
        ThreadLoop::HandlePending();
        if (stopped()) {
            return DeviceWait::Stopped;
        }
        if (DeviceReady(path)) {
            return DeviceWait::Appeared;
        }
        if (NeverASerialDevice(path)) {
            return DeviceWait::NeverADevice;
        }
        // Checked after the device, so a device ready at the deadline still counts; with zero
        // seconds exactly one round is made.
        if (std::chrono::steady_clock::now() >= deadline) {
            return DeviceWait::TimedOut;
        }
        std::this_thread::sleep_for(kPoll);
    }
}

// A device that is there but held, or that this user may not open, did
// appear: the message says what it waited for in vain.
DeviceNeverCame DeviceNeverCameMessage(const std::string& path, int seconds)
{
    // Present yet not ready means held or not permitted: the reason says what keeps it.
    if (DevicePresent(path)) {
        return {Format<std::string, int>("Error: The device \"%s\" did not become free within %d seconds.", path,
                                         seconds),
                {WhatKeepsTheDevice(path), ErrorCategory::kInUse}};
    }
    return {Format<std::string, int>("Error: The device \"%s\" did not appear within %d seconds.", path, seconds),
            {"", ErrorCategory::kNotFound}};
}

} // namespace tavex
