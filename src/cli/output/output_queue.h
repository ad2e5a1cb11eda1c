#pragma once

// The console's writes that wait for their reader, stdout's and stderr's in
// the one order they were made. What waits is bounded whatever the image,
// the number of keyboards and the time the reader stays away:
// - a redraw that a newer one of the same makes obsolete goes while it
//   still waits, so a reader that lags behind is shown the newest;
// - once more than a lag's worth waits, a device's status gives way to its
//   next one the same way, and trace lines no longer hold redraws back;
// - past the bound, trace lines are dropped; one line then says how many
//   were dropped and when.
// Every kept write (ends, messages, summaries) is written.

#include "cli/output/console_write.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <unordered_map>

namespace tavex {

class OutputQueue {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    static constexpr std::size_t kLagBytes = 64 * 1024;
    static constexpr std::size_t kTraceBoundBytes = 1024 * 1024;

    explicit OutputQueue(Clock clock = std::chrono::system_clock::now) : clock_(std::move(clock)) {}

    void Push(ConsoleWrite write);

    bool Empty() const { return waiting_.empty() && droppedTraces_ == 0; }
    std::size_t Size() const { return waiting_.size(); }
    std::size_t WaitingBytes() const { return waitingBytes_; }

    // Takes out the oldest write. Not on an empty queue.
    ConsoleWrite Pop();

private:
    struct Waiting {
        ConsoleWrite write;
        std::uint64_t sequence;  // in the order pushed
    };
    using Position = std::list<Waiting>::iterator;

    bool Lagging() const { return waitingBytes_ > kLagBytes; }
    static std::size_t FoldKey(const ConsoleWrite& write);
    void DropObsolete(const ConsoleWrite& newer);
    void Append(ConsoleWrite write);
    void CountDroppedTrace();
    ConsoleWrite DroppedTracesLine();

    Clock clock_;
    // A list, so that a write given way to leaves the others where they are;
    // each subject's newest waiting redraw or status is found at once.
    std::list<Waiting> waiting_;
    std::unordered_map<std::size_t, Position> newestOf_;
    std::uint64_t nextSequence_ = 0;
    std::uint64_t lastKept_ = 0;       // sequence + 1 of the last kept write, 0: none
    std::uint64_t lastNotRedraw_ = 0;  // the same for the last write that is no redraw
    std::size_t waitingBytes_ = 0;
    std::size_t droppedTraces_ = 0;  // since the last count line
    std::chrono::system_clock::time_point firstDrop_;
    std::chrono::system_clock::time_point lastDrop_;
};

} // namespace tavex
