#pragma once

// The calls a thread's loop runs once, when it has handled what waits and
// is about to sleep: on the loop's thread only, so with no lock.

#include <functional>
#include <vector>

namespace tavex {

class IdleCalls {
public:
    void Add(std::function<void()> call) { waiting_.push_back(std::move(call)); }
    bool Empty() const { return waiting_.empty(); }

    // Those that wait now; a call added meanwhile waits for the next time.
    void Run()
    {
        std::vector<std::function<void()>> calls;
        calls.swap(waiting_);
        for (const std::function<void()>& call : calls) {
            call();
        }
    }

private:
    std::vector<std::function<void()>> waiting_;
};

} // namespace tavex
