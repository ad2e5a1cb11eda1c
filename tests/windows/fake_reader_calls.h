#pragma once

// A serial driver under the port reader, in memory: bytes and line errors
// arrive when the test says, and each read can be told to end in one of the
// orders a real driver (or wine's) has been seen to use. Reads go as with
// the port's time-outs all zero: one ends when it has every byte it asked
// for.
//
// Its clock is the reader's waits: a wait that times out moves it on by its
// time-out, a pause by its length, anything else not at all. So each bound
// of the reader shows in the calls' times exactly, however slowly the
// machine runs them.

#include "serial/win32/reader_calls.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace tavex::test {

// How one read ends.
enum class Ending {
    kBehaves,                // ends when it has its bytes, at once when they are queued
    kSignalledWithoutResult, // the end is signalled at once, the result never reaches the OVERLAPPED
    kResultWithoutSignal,    // the result reaches the OVERLAPPED when the bytes come, the end is never signalled
    kMissesArrivals,         // the bytes come and stay queued; a cancel ends it with none
    kEndsAsCancelled,        // the bytes come and stay queued; a cancel ends it with one, as a success
    kCancelledWithAByte,     // the bytes come and stay queued; a cancel ends it as aborted, one byte in it
    kNeverEnds,              // pending for good, a cancel included
    kAbortedAtOnce,          // ends at once as aborted
    kZeroBytes,              // ends at once with nothing
    kFails,                  // the call fails at once with `error`
    kFailsLater,             // pending, then signalled with `error` as its result
    kFillsAsTheyCome,        // takes bytes as they come, as a real driver's read does; a cancel ends it aborted with them
};

struct Script {
    Ending ending = Ending::kBehaves;
    DWORD error = 0;
};

// One call the reader made, at the driver's clock.
struct DriverCall {
    enum Kind { kRead, kPoll, kCancel, kPurge } kind;
    ULONGLONG at;
    const OVERLAPPED* overlapped;
    DWORD size = 0;  // of a read
};

class FakeReaderCalls : public ReaderCalls {
public:
    // The next reads go by these, in turn; then as `afterwards` says.
    void ScriptReads(std::deque<Script> scripts, Ending afterwards = Ending::kBehaves);
    void FailClearCommError(DWORD error);
    void FailOperationWaits(DWORD error);  // waits for an operation's end answer WAIT_FAILED
    void RefuseFinerTimer();               // the system keeps its own period
    // The reader's waits for an operation's end stay in the call until
    // ReleaseWaits or the reader's stop; WaitUntilHeld returns once one is
    // there.
    void HoldWaits();
    void WaitUntilHeld();
    void ReleaseWaits();

    // Bytes and line errors come from the line together: reads that
    // behave take the bytes.
    void Arrive(const std::string& bytes, DWORD lineErrors = 0);

    struct Counts {
        int reads = 0;
        int cancels = 0;
        int calls = 0;
        int finerTimerAsked = 0;
        int finerTimerGivenBack = 0;
        bool unfinishedReused = false;  // an OVERLAPPED the driver never ended was used again
    };
    Counts Counted();
    std::vector<DriverCall> Calls();
    ULONGLONG Now();

    DWORD ReadFile(HANDLE port, std::uint8_t* into, DWORD size, OVERLAPPED& overlapped) override;
    DWORD GetOverlappedResult(HANDLE port, OVERLAPPED& overlapped, DWORD& transferred) override;
    DWORD ClearCommError(HANDLE port, DWORD& lineErrors, DWORD& bytesQueued) override;
    void CancelIo(HANDLE port, OVERLAPPED& overlapped) override;
    DWORD PurgeComm(HANDLE port, DWORD flags) override;
    DWORD WaitForAny(const HANDLE* handles, DWORD count, DWORD milliseconds) override;
    void Sleep(DWORD milliseconds) override;
    ULONGLONG TickCount() override;
    DWORD AskFinerTimer() override;
    void GiveBackFinerTimer() override;

private:
    struct Operation {
        Ending ending = Ending::kBehaves;
        bool done = false;
        DWORD error = 0;
        DWORD transferred = 0;
        std::uint8_t* into = nullptr;
        DWORD size = 0;
    };

    void Log(DriverCall::Kind kind, const OVERLAPPED* overlapped);
    DWORD Take(Operation& operation, DWORD count);
    void End(OVERLAPPED& overlapped, Operation& operation, DWORD error, DWORD transferred, bool signal);
    void HoldIfAsked(HANDLE stop);

    std::mutex mutex_;
    std::condition_variable held_;
    std::deque<Script> readScripts_;
    Ending readsAfterwards_ = Ending::kBehaves;
    DWORD clearCommError_ = 0;
    DWORD operationWaitError_ = 0;
    DWORD lineErrors_ = 0;
    bool refuseFinerTimer_ = false;
    bool holdWaits_ = false;
    bool waitHeld_ = false;
    std::string queued_;
    std::map<OVERLAPPED*, Operation> operations_;
    std::vector<DriverCall> calls_;
    ULONGLONG now_ = 0;
    Counts counts_;
};

} // namespace tavex::test
