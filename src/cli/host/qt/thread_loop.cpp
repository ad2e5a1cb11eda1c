// The command line's thread loop on Qt: a queued call of Qt wakes the loop's
// thread to run the posted calls. Qt's own queue is guarded by locks a thread
// checker cannot see; the posted calls' mutex it can.

#include "cli/host/thread_loop.h"

#include "cli/host/idle_calls.h"
#include "cli/host/posted_calls.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QTimer>


namespace tavex {

struct ThreadLoop::Impl {
    void Wake();

    QEventLoop loop;  // made first: it gives a thread of its own an event dispatcher
    QObject wakes;    // the context of the wakes, on the loop's thread
    QTimer timer;
    std::function<void()> fire;
    PostedCalls posted;
    IdleCalls idleCalls;
};

void ThreadLoop::Impl::Wake()
{
    QMetaObject::invokeMethod(&wakes, [this] {
        if (posted.RunWaiting()) {
            Wake();
        }
    }, Qt::QueuedConnection);
}

ThreadLoop::ThreadLoop() : impl_(std::make_unique<Impl>())
{
    Impl* const impl = impl_.get();
    QObject::connect(&impl->timer, &QTimer::timeout, &impl->wakes, [impl] { impl->fire(); });
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &impl->wakes,
                     [impl] { impl->idleCalls.Run(); });
}

ThreadLoop::~ThreadLoop() { impl_->posted.Clear(); }

void ThreadLoop::Post(std::function<void()> call)
{
    if (impl_->posted.Add(std::move(call))) {
        impl_->Wake();
    }
}

void ThreadLoop::WhenIdle(std::function<void()> call) { impl_->idleCalls.Add(std::move(call)); }

void ThreadLoop::Run() { impl_->loop.exec(); }

void ThreadLoop::Quit() { impl_->loop.quit(); }

void ThreadLoop::StartTimer(unsigned periodMs, std::function<void()> fire)
{
    impl_->fire = std::move(fire);
    impl_->timer.start(static_cast<int>(periodMs));
}

void ThreadLoop::StopTimer() { impl_->timer.stop(); }

void ThreadLoop::HandlePending() { QCoreApplication::processEvents(); }

} // namespace tavex
