#include "serial/platform_comm_control_host.h"

#include "serial/win32/comm_control.h"
#include "serial/win32/message_window.h"

namespace tavex {

// Every thread of a Windows program has a message queue once it asks; a
// trial window tells whether this one may have the control's window.
bool PlatformCommControlHost::CreateEventReceiver()
{
    const MessageWindow trial([](UINT, WPARAM) {});
    return trial.Valid();
}

std::unique_ptr<ICommControl> PlatformCommControlHost::CreateControl()
{
    try {
        if (devicePath_.empty()) {
            return std::make_unique<Win32CommControl>();
        }
        return std::make_unique<Win32CommControl>(devicePath_);
    } catch (const CommControlError&) {
        return nullptr;  // the thread cannot have the control's window
    }
}

} // namespace tavex
