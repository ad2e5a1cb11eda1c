#pragma once

#include "cli/device/download_target.h"
#include "cli/device/tracing_comm_control.h"
#include "cli/host/device_access.h"
#include "serial/platform_comm_control_host.h"

namespace tavex {

// Makes the comm control on the target's device, traced when asked.
class CliControlHost final : public ICommControlHost {
public:
    CliControlHost(DownloadTarget target, bool trace) : target_(std::move(target)), trace_(trace) {}
    bool CreateEventReceiver() override { return PlatformCommControlHost().CreateEventReceiver(); }
    std::unique_ptr<ICommControl> CreateControl() override
    {
        // Taken when the session starts: a link may point at another device
        // after a keyboard is plugged in again.
        const std::string portPath = target_.device.empty() ? std::string() : PortPathOf(target_.device);
        std::unique_ptr<ICommControl> control = PlatformCommControlHost(portPath).CreateControl();
        if (trace_) {
            auto tracer = std::make_unique<TracingCommControl>(std::move(control), target_.Label());
            tracer_ = tracer.get();
            return tracer;
        }
        return control;
    }

    // Into the trace, when there is one, while the control made lives.
    void TraceIdentity(const std::string& hex) const
    {
        if (tracer_ != nullptr) {
            tracer_->Note("identity", " " + hex);
        }
    }

private:
    DownloadTarget target_;
    bool trace_;
    const TracingCommControl* tracer_ = nullptr;  // owned by the session, which goes first
};

} // namespace tavex
