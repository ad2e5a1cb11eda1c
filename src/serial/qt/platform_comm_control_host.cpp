#include "serial/platform_comm_control_host.h"

#include "serial/qt/comm_control.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

namespace tavex {

// The application's thread has an event dispatcher from the start; another
// thread once it makes an event loop (as the command line's device threads
// do first). A QSerialPort on a thread without one would never notify.
bool PlatformCommControlHost::CreateEventReceiver()
{
    return QCoreApplication::instance() != nullptr && QAbstractEventDispatcher::instance() != nullptr;
}

std::unique_ptr<ICommControl> PlatformCommControlHost::CreateControl()
{
    if (!CreateEventReceiver()) {
        return nullptr;
    }
    if (devicePath_.empty()) {
        return std::make_unique<QtCommControl>();
    }
    return std::make_unique<QtCommControl>(QString::fromStdString(devicePath_));
}

} // namespace tavex
