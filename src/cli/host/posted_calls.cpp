/*
 * Add queues a call under the mutex and says whether a wake is needed; RunWaiting drains the queue
 * on the loop's thread and clears wakeOwed_ only once it finds the queue empty.
 */
#include "cli/host/posted_calls.h"

namespace tavex {

bool PostedCalls::Add(std::function<void()> call)
{
    const std::lock_guard lock(mutex_);
    waiting_.push_back(std::move(call));
    const bool wake = !wakeOwed_;
    wakeOwed_ = true;
    return wake;
}

bool PostedCalls::RunWaiting()
{
    for (std::size_t ran = 0;; ++ran) {
        std::function<void()> call;
        {
            const std::lock_guard lock(mutex_);
            if (waiting_.empty()) {
                wakeOwed_ = false;
                return false;
            }
            // Checked after the empty test, so a full batch of 32 leaves wakeOwed_ set and returns
            // true for the caller to wake again.
            if (ran == kMostCallsPerWake) {
                return true;
            }
            call = std::move(waiting_.front());
            waiting_.pop_front();
        }
        call();
    }
}

void PostedCalls::WakeLost()
{
    const std::lock_guard lock(mutex_);
    wakeOwed_ = false;
}

void PostedCalls::Clear()
{
    const std::lock_guard lock(mutex_);
    waiting_.clear();
}

} // namespace tavex
