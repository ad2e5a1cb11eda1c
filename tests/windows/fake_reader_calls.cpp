/*
 * An in-memory serial driver whose state all sits behind one mutex: a queue of read scripts, a
 * byte queue that Arrive fills and Take drains, and a map from each OVERLAPPED to the read it
 * carries. ReadFile starts a read as its script's ending says, and Arrive, CancelIo and End later
 * mark it done. GetOverlappedResult reports a read only once it is done. The clock now_ moves only
 * when an operation wait times out or a pause ends, so the logged times show the reader's bounds
 * exactly, however slow the machine. HoldIfAsked can park operation waits until ReleaseWaits or
 * the reader's stop.
 */
#include "fake_reader_calls.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <utility>

namespace tavex::test {

void FakeReaderCalls::ScriptReads(std::deque<Script> scripts, Ending afterwards)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    readScripts_ = std::move(scripts);
    readsAfterwards_ = afterwards;
}

void FakeReaderCalls::FailClearCommError(DWORD error)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    clearCommError_ = error;
}

void FakeReaderCalls::FailOperationWaits(DWORD error)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    operationWaitError_ = error;
}

void FakeReaderCalls::RefuseFinerTimer()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    refuseFinerTimer_ = true;
}

void FakeReaderCalls::HoldWaits()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    holdWaits_ = true;
}

void FakeReaderCalls::WaitUntilHeld()
{
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate form also returns at once if a wait was already held before this call, and it
    // survives spurious wakeups.
    held_.wait(lock, [this] { return waitHeld_; });
}

void FakeReaderCalls::ReleaseWaits()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    // Clearing the flag is what ends HoldIfAsked's loop, which re-checks every millisecond; the
    // notify only makes that sooner.
    holdWaits_ = false;
    held_.notify_all();
}

void FakeReaderCalls::Arrive(const std::string& bytes, DWORD lineErrors)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    queued_ += bytes;
    lineErrors_ |= lineErrors;
    // A read that fills as bytes come takes whatever is queued. For example, a 4-byte read that
    // gets "PO" then "NG" goes to 2, then to 4, and ends. The other reads that take bytes wait
    // until the whole size is queued. kResultWithoutSignal ends without setting the event.
    for (auto& [overlapped, operation] : operations_) {
        if (!operation.done && operation.ending == Ending::kFillsAsTheyCome) {
            operation.transferred += Take(operation, operation.size - operation.transferred);
            if (operation.transferred == operation.size) {
                End(*overlapped, operation, 0, operation.size, true);
            }
            // Skipping the whole-size check keeps a filling read from taking bytes a second time
            // in the same arrival.
            continue;
        }
        const bool takes = operation.ending == Ending::kBehaves || operation.ending == Ending::kResultWithoutSignal;
        if (!operation.done && takes && queued_.size() >= operation.size) {
            End(*overlapped, operation, 0, Take(operation, operation.size),
                operation.ending == Ending::kBehaves);
        }
    }
}

FakeReaderCalls::Counts FakeReaderCalls::Counted()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return counts_;
}

std::vector<DriverCall> FakeReaderCalls::Calls()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
}

ULONGLONG FakeReaderCalls::Now()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return now_;
}

// Called with the mutex held. Each logged call is counted and stamped with the driver's clock.
void FakeReaderCalls::Log(DriverCall::Kind kind, const OVERLAPPED* overlapped)
{
    ++counts_.calls;
    calls_.push_back(DriverCall{kind, now_, overlapped});
}

DWORD FakeReaderCalls::Take(Operation& operation, DWORD count)
{
    // The count is clamped to what is queued, and bytes are copied after those already
    // transferred, so a partly filled read keeps growing in place.
    count = std::min<DWORD>(count, static_cast<DWORD>(queued_.size()));
    std::memcpy(operation.into + operation.transferred, queued_.data(), count);
    queued_.erase(0, count);
    return count;
}

DWORD FakeReaderCalls::ReadFile(HANDLE, std::uint8_t* into, DWORD size, OVERLAPPED& overlapped)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    Log(DriverCall::kRead, &overlapped);
    // The size goes on the call just logged, so a test can check how many bytes each read asked
    // for.
    calls_.back().size = size;
    ++counts_.reads;
    ResetEvent(overlapped.hEvent);  // as the system does when a read begins
    const auto known = operations_.find(&overlapped);
    // Reusing an OVERLAPPED whose read is still pending is flagged for the tests to check.
    if (known != operations_.end() && !known->second.done) {
        counts_.unfinishedReused = true;
    }
    // Once the scripts run out, reads end as readsAfterwards_ says, with no error.
    Script script{readsAfterwards_, 0};
    if (!readScripts_.empty()) {
        script = readScripts_.front();
        readScripts_.pop_front();
    }
    // A refused read records no operation for this OVERLAPPED.
    if (script.ending == Ending::kFails) {
        return script.error;
    }
    // This replaces any earlier operation held for the same OVERLAPPED.
    Operation& operation = operations_[&overlapped] = Operation{script.ending, false, 0, 0, into, size};
    switch (script.ending) {
    case Ending::kBehaves:
        if (queued_.size() >= size) {
            End(overlapped, operation, 0, Take(operation, size), true);
            // Returning 0 means the read finished within the call. Reads that end at once but fall
            // through to ERROR_IO_PENDING must still be waited for and polled.
            return 0;
        }
        break;
    case Ending::kFillsAsTheyCome:
        operation.transferred = Take(operation, size);
        if (operation.transferred == size) {
            End(overlapped, operation, 0, size, true);
            return 0;
        }
        break;
    case Ending::kResultWithoutSignal:
        if (queued_.size() >= size) {
            End(overlapped, operation, 0, Take(operation, size), false);
        }
        break;
    case Ending::kZeroBytes:
        End(overlapped, operation, 0, 0, true);
        return 0;
    case Ending::kAbortedAtOnce:
        End(overlapped, operation, ERROR_OPERATION_ABORTED, 0, true);
        break;
    case Ending::kFailsLater:
        End(overlapped, operation, script.error, 0, true);
        break;
    case Ending::kSignalledWithoutResult:
        // The event is set but the read is never marked done, so every poll answers
        // ERROR_IO_INCOMPLETE and a cancel leaves it so.
        SetEvent(overlapped.hEvent);
        break;
    default:
        break;
    }
    return ERROR_IO_PENDING;
}

void FakeReaderCalls::End(OVERLAPPED& overlapped, Operation& operation, DWORD error, DWORD transferred, bool signal)
{
    operation.done = true;
    operation.error = error;
    operation.transferred = transferred;
    if (signal) {
        SetEvent(overlapped.hEvent);
    }
}

DWORD FakeReaderCalls::GetOverlappedResult(HANDLE, OVERLAPPED& overlapped, DWORD& transferred)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    Log(DriverCall::kPoll, &overlapped);
    const auto known = operations_.find(&overlapped);
    // `transferred` is left untouched while the read is unknown or still pending.
    if (known == operations_.end() || !known->second.done) {
        return ERROR_IO_INCOMPLETE;
    }
    transferred = known->second.transferred;
    return known->second.error;
}

DWORD FakeReaderCalls::ClearCommError(HANDLE, DWORD& lineErrors, DWORD& bytesQueued)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    // Counted as a call but not logged, so it adds nothing to Calls().
    ++counts_.calls;
    if (clearCommError_ != 0) {
        return clearCommError_;
    }
    // Line errors are handed over once and then reset. While this call is set to fail, they keep
    // adding up.
    lineErrors = std::exchange(lineErrors_, 0);
    bytesQueued = static_cast<DWORD>(queued_.size());
    return 0;
}

void FakeReaderCalls::CancelIo(HANDLE, OVERLAPPED& overlapped)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    Log(DriverCall::kCancel, &overlapped);
    ++counts_.cancels;
    const auto known = operations_.find(&overlapped);
    // A cancel of a read that already ended, or of an unknown one, is only logged and counted.
    if (known == operations_.end() || known->second.done) {
        return;
    }
    Operation& operation = known->second;
    switch (operation.ending) {
    case Ending::kNeverEnds:
    case Ending::kSignalledWithoutResult:
        break;
    case Ending::kEndsAsCancelled:
        // Ends with one byte if one is queued, otherwise with none, and reports success.
        End(overlapped, operation, 0, Take(operation, 1), true);
        break;
    case Ending::kCancelledWithAByte:
        End(overlapped, operation, ERROR_OPERATION_ABORTED, Take(operation, 1), true);
        break;
    case Ending::kFillsAsTheyCome:
        // A filling read keeps the bytes it already holds.
        End(overlapped, operation, ERROR_OPERATION_ABORTED, operation.transferred, true);
        break;
    default:
        // Covers the reads still pending that have no case above: they end aborted with nothing.
        End(overlapped, operation, ERROR_OPERATION_ABORTED, 0, true);
        break;
    }
}

DWORD FakeReaderCalls::PurgeComm(HANDLE, DWORD flags)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    Log(DriverCall::kPurge, nullptr);
    // Only the receive queue is cleared. Bytes already copied into a read stay with it.
    if ((flags & PURGE_RXCLEAR) != 0) {
        queued_.clear();
    }
    return 0;
}

// Until released, or until the reader is stopped: the wait then sees the
// stop.
void FakeReaderCalls::HoldIfAsked(HANDLE stop)
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (!holdWaits_) {
        return;
    }
    // This wakes WaitUntilHeld. The stop handle is a system object that held_ cannot see, so the
    // loop polls it with a zero time-out every millisecond.
    waitHeld_ = true;
    held_.notify_all();
    while (holdWaits_ && WaitForSingleObject(stop, 0) == WAIT_TIMEOUT) {
        held_.wait_for(lock, std::chrono::milliseconds(1));
    }
    waitHeld_ = false;
}

DWORD FakeReaderCalls::WaitForAny(const HANDLE* handles, DWORD count, DWORD milliseconds)
{
    // A wait on two or more handles is taken as a wait for an operation, with the stop handle
    // second.
    const bool forAnOperation = count >= 2;
    DWORD failure = 0;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        ++counts_.calls;
        failure = forAnOperation ? operationWaitError_ : 0;
    }
    if (failure != 0) {
        // The failure is returned before any hold or real wait, so it leaves the clock where it
        // was.
        SetLastError(failure);
        return WAIT_FAILED;
    }
    if (forAnOperation) {
        HoldIfAsked(handles[1]);
    }
    const DWORD woken = WaitForMultipleObjects(count, handles, FALSE, milliseconds);
    if (woken == WAIT_TIMEOUT) {
        const std::lock_guard<std::mutex> lock(mutex_);
        // Only a time-out moves the clock, and it moves by the full time-out. For example, a 100
        // ms wait that times out adds exactly 100 to now_.
        now_ += milliseconds;
    }
    return woken;
}

void FakeReaderCalls::Sleep(DWORD milliseconds)
{
    ::Sleep(milliseconds);
    const std::lock_guard<std::mutex> lock(mutex_);
    now_ += milliseconds;
}

ULONGLONG FakeReaderCalls::TickCount()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return now_;
}

DWORD FakeReaderCalls::AskFinerTimer()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    ++counts_.finerTimerAsked;
    // The request is counted even when it is refused.
    return refuseFinerTimer_ ? ERROR_INVALID_PARAMETER : 0;
}

void FakeReaderCalls::GiveBackFinerTimer()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    // Counted without checking whether the period was granted, so a test can see one given back
    // after a refusal.
    ++counts_.finerTimerGivenBack;
}

} // namespace tavex::test
