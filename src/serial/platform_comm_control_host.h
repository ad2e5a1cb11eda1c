#pragma once

// The comm control of the platform the program is built for: one factory
// for the desktop program and the command line alike, with one rule for the
// threads it can serve. Each platform's folder defines it.

#include "serial/comm_control_host.h"

#include <string>
#include <utility>

namespace tavex {

class PlatformCommControlHost final : public ICommControlHost {
public:
    // Controls whose port is the device their COM number maps to.
    PlatformCommControlHost() = default;
    // Controls whose port is devicePath, as given on a command line.
    explicit PlatformCommControlHost(std::string devicePath) : devicePath_(std::move(devicePath)) {}

    // False on a thread the control's notifications cannot reach: on Qt one
    // without an event loop of its own (or with no application at all), on
    // Windows one that cannot have a message-only window.
    bool CreateEventReceiver() override;

    // Null where CreateEventReceiver fails: the control's notifications
    // would never arrive.
    std::unique_ptr<ICommControl> CreateControl() override;

private:
    std::string devicePath_;
};

} // namespace tavex
