#include "cli/host/event_system.h"

#include <QCoreApplication>

namespace tavex {

namespace {

// Qt's own event dispatcher rather than GLib's: the command line has no
// GLib sources to serve, and GLib's wakes up the loop with a write for
// every event posted, several for each record of a download.
struct OwnDispatcher {
    OwnDispatcher() { qputenv("QT_NO_GLIB", "1"); }
};

} // namespace

struct EventSystem::Impl {
    explicit Impl(char* programName) : arguments{programName, nullptr}, application(argumentCount, arguments) {}

    OwnDispatcher dispatcher;  // before the application makes the first dispatcher
    int argumentCount = 1;
    char* arguments[2];
    QCoreApplication application;
};

EventSystem::EventSystem(char* programName) : impl_(std::make_unique<Impl>(programName)) {}

EventSystem::~EventSystem() = default;

} // namespace tavex
