/*
 * Writes queued console output on one thread: Write pushes under the mutex and wakes the thread,
 * Run pops one write at a time and hands it to the sink with the lock released, and Drain waits on
 * drained_ until the queue is empty and no write is in flight. A stream's first nonzero sink
 * result is kept in failures_; later writes to that stream are refused by Write or skipped by
 * WriteOne.
 */
#include "cli/output/console_writer.h"

#include <chrono>
#include <utility>

namespace tavex {

ConsoleWriter::ConsoleWriter(Sink sink) : sink_(std::move(sink)), thread_([this] { Run(); }) {}

ConsoleWriter::~ConsoleWriter()
{
    {
        const std::lock_guard lock(mutex_);
        ending_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

bool ConsoleWriter::Write(ConsoleWrite write)
{
    {
        const std::lock_guard lock(mutex_);
        if (failures_[IndexOf(write.stream)] != 0) {
            return false;
        }
        queue_.Push(std::move(write));
    }
    wake_.notify_one();
    return true;
}

bool ConsoleWriter::Drain(const std::function<bool()>& stop)
{
    constexpr std::chrono::milliseconds kStopLookPeriod{20};
    std::unique_lock lock(mutex_);
    // writing_ counts too: the queue is already empty once the last write is popped, before the
    // sink has finished it.
    const auto drained = [this] { return queue_.Empty() && !writing_; };
    if (!stop) {
        drained_.wait(lock, drained);
        return true;
    }
    while (!drained_.wait_for(lock, kStopLookPeriod, drained)) {
        if (stop()) {
            return false;
        }
    }
    return true;
}

int ConsoleWriter::Failure(ConsoleStream stream) const
{
    const std::lock_guard lock(mutex_);
    return failures_[IndexOf(stream)];
}

void ConsoleWriter::Run()
{
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return !queue_.Empty() || ending_; });
        // Ending only stops the thread once the queue is empty, so writes still queued at
        // destruction are written first.
        if (queue_.Empty()) {
            return;
        }
        WriteOne(queue_.Pop(), lock);
        if (queue_.Empty()) {
            drained_.notify_all();
        }
    }
}

// The lock is let go for the write itself, which may wait on the reader for
// as long as it likes: meanwhile the program queues on.
void ConsoleWriter::WriteOne(const ConsoleWrite& write, std::unique_lock<std::mutex>& lock)
{
    // Writes queued before their stream failed are dropped here.
    if (failures_[IndexOf(write.stream)] != 0) {
        return;
    }
    writing_ = true;
    lock.unlock();
    const int failure = sink_(write.stream, write.text);
    lock.lock();
    writing_ = false;
    if (failure != 0) {
        failures_[IndexOf(write.stream)] = failure;
    }
}

} // namespace tavex
