#pragma once

#include "text/error_category.h"

#include <functional>
#include <string>

namespace tavex {

enum class DeviceWait { Appeared, NeverADevice, TimedOut, Stopped };

// Waits up to `seconds` for `path` to be ready for a session (an adapter
// plugged in late, a keyboard coming back after a reset), without opening
// it: the session's own open is the only one. The thread's events go on
// being handled meanwhile, so a Ctrl-C or a cancel from another thread gets
// through; `stopped` is asked after them, and a stop ends the wait within
// a tenth of a second. A path that can never be a serial device (a plain
// file) ends the wait at once.
DeviceWait WaitForDevice(const std::string& path, int seconds, const std::function<bool()>& stopped);

// The message for a device that never came, and its reason: one that is
// there but was held (in-use, with what held it, where known), or one that
// never appeared (not-found).
struct DeviceNeverCame {
    std::string message;
    SystemReason reason;
};
DeviceNeverCame DeviceNeverCameMessage(const std::string& path, int seconds);

} // namespace tavex
