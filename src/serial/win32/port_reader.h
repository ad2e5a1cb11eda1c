#pragma once

// The thread that waits for a COM port's bytes and line errors and hands
// them to the thread owning the control: it keeps them under a lock and
// tells that thread once, until it takes them.
//
// It keeps one read outstanding for the bytes the owner waits for (one,
// unless it says more), which the driver ends when they have arrived; then
// it takes at once what the driver reports queued behind them. A reply is
// handed on as it arrives, in one piece, not at the end of a round: a
// reply of several bytes costs one operation, not one a byte, which under
// wine is a round of its server each.
//
// No wait of the reader is unbounded. A driver that signals an operation's
// end without ever giving its result, or misses an arrival, costs a few
// milliseconds, not the reply.

#include "platform/win32/windows_api.h"
#include "serial/win32/reader_calls.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace tavex {

// What the reader has for the owning thread since it last took.
struct ReaderNews {
    std::vector<std::uint8_t> bytes;
    DWORD lineErrors = 0;            // CE_ flags from ClearCommError
    std::optional<DWORD> lostError;  // the device failed; the reader has stopped
};

class PortReader {
public:
    // Called from the reader's thread when news wait and none was announced
    // since the last Take; false when the announcement could not be made.
    using Announce = std::function<bool()>;

    // Starts reading port, whose read time-outs have to be all zero: a read
    // ends when it has all the bytes it asked for.
    PortReader(HANDLE port, ReaderCalls& calls, Announce announce);
    ~PortReader();
    PortReader(const PortReader&) = delete;
    PortReader& operator=(const PortReader&) = delete;

    // False when the system could not give the reader its events or thread.
    bool Started() const { return started_; }

    // Ends the reader's thread. Close the port before the reader is
    // destroyed: an operation the driver never ended, even then, keeps its
    // OVERLAPPED and event for good, as the driver may still write to them.
    void Stop();

    // Called by the owning thread.
    ReaderNews Take();
    // The owner raises nothing until `count` more bytes have come (at least
    // one): the read of a round asks for that many, less what waits untaken.
    // Any thread.
    void ExpectBytes(std::size_t count);
    // The owner has written: a reply of the length it now expects may come.
    void OwnerWrote();
    // Drops every byte that arrived before the call and was not yet taken:
    // the pending read's, the driver's. Waits for the reader to end its
    // read (bounded); 0 or the system's error.
    DWORD DropDriverInput();

private:
    // One OVERLAPPED with its own event, for one operation at a time.
    struct Operation {
        Operation();
        ~Operation();
        Operation(const Operation&) = delete;
        Operation& operator=(const Operation&) = delete;
        OVERLAPPED overlapped{};
        std::uint8_t buffer[4096];  // a read's bytes land here: never in memory the reader frees
    };

    enum class Ending { kDone, kUnfinished, kStopped, kFailed };
    struct Outcome {
        Ending ending = Ending::kDone;
        DWORD error = 0;
        DWORD transferred = 0;
        bool boundReached = false;  // ended by the reader after its bound
        bool dropped = false;       // ended for the owner's drop: its bytes are not news
    };
    // What one round brought: the first byte and what was queued behind it.
    struct Round {
        std::vector<std::uint8_t> bytes;
        DWORD lineErrors = 0;
        bool waitedItsBound = false;
    };

    void Run();
    bool AwaitArrival(Round& round);
    DWORD BeginArrivalRead();
    DWORD ArrivalReadSizeLocked() const;
    bool AwaitOwnersWrite();
    Outcome AwaitOperation(bool endsOnRequest);
    void AcknowledgeDrop();
    void Ended();
    bool Gather(Round& round);
    bool ReadQueued(DWORD bytesQueued, std::vector<std::uint8_t>& arrived);
    bool IdlePause(DWORD& idlePauseMs);
    OVERLAPPED& Next();
    Outcome Perform(DWORD started, bool endsOnRequest = false);
    Outcome Collect(bool stopEndsIt, DWORD boundMs);
    Outcome Abandon();
    Outcome Unfinished();
    bool Pause(DWORD milliseconds);
    bool Stopping();
    void Hand(std::vector<std::uint8_t> bytes, DWORD lineErrors);
    void Lost(DWORD error);
    void AnnounceLocked();

    HANDLE port_;
    ReaderCalls& calls_;
    Announce announce_;
    HANDLE stop_ = nullptr;
    HANDLE request_ = nullptr;    // the owner has written or asks for a drop
    HANDLE dropDone_ = nullptr;   // the reader has ended its read for a drop
    std::atomic<bool> stopping_{false};
    std::unique_ptr<Operation> operation_;
    // Operations a driver never ended: their memory stays theirs.
    std::vector<std::unique_ptr<Operation>> unfinished_;
    std::mutex mutex_;
    ReaderNews news_;
    bool announced_ = false;
    std::size_t expected_ = 1;      // bytes the owner waits for beyond what it took
    bool awaitingWrite_ = false;    // a reply was handed whole; the next read waits for the owner's write
    bool dropRequested_ = false;
    bool ended_ = false;            // the thread has ended or never ran
    bool started_ = false;
    std::thread thread_;
};

} // namespace tavex
