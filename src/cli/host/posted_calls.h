#pragma once

// The calls handed to a thread's loop from any thread, waiting their turn.
// They pass under a mutex of the standard library; the platform's loop is
// only woken to run them, so a thread checker sees the hand-over too.

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace tavex {

// One wake serves every call that comes before the loop has found the queue
// empty: a call posted while the loop runs calls, the session's next step
// above all, costs no wake of its own. A wake runs a bounded number, so that
// calls that keep posting calls leave the loop's other events their turn.
class PostedCalls {
public:
    static constexpr std::size_t kMostCallsPerWake = 32;

    // From any thread. True when the loop is to be woken for the call: no
    // wake is owed already.
    [[nodiscard]] bool Add(std::function<void()> call);

    // On the loop's thread, for each wake: the calls waiting, in the order
    // they came, one at a time outside the lock (a call may post again),
    // those posted meanwhile too, up to kMostCallsPerWake. True when calls
    // are left: the loop is to be woken again for them.
    [[nodiscard]] bool RunWaiting();

    // The wake Add asked for could not be sent: the next call asks again.
    void WakeLost();

    // Once no thread posts or runs calls any more: the lock puts this after
    // the last call that ran, whichever thread ran it.
    void Clear();

private:
    std::mutex mutex_;
    std::deque<std::function<void()>> waiting_;
    bool wakeOwed_ = false;  // a wake is on its way, or its calls are running
};

} // namespace tavex
