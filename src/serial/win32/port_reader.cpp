#include "serial/win32/port_reader.h"

#include <algorithm>
#include <utility>

namespace tavex {

namespace {

// A read the driver has not ended by then is cancelled, and the reader
// looks at the driver's state: a line error or a break that brings no byte
// is handed on after this at most, and so is a byte a driver failed to end
// the read with.
constexpr DWORD kOperationBoundMs = 100;
// How long the result of an operation whose end was signalled may take to
// reach its OVERLAPPED.
constexpr DWORD kResultBoundMs = 10;
// How long an operation the reader cancelled may take to end: wine ends a
// cancelled operation through a thread of its own, tens of milliseconds
// later on a busy machine.
constexpr DWORD kCancelBoundMs = 1000;
// Reads that end at once with nothing are not repeated at once: the pause
// between them grows to this at most, which a byte that arrives meanwhile
// waits out at worst.
constexpr DWORD kMostIdlePauseMs = 20;
// How long a drop waits for the reader to end its read: the read's own
// bound, then its cancel's.
constexpr DWORD kDropBoundMs = kOperationBoundMs + kCancelBoundMs;

// The finer timer period, held while the reader runs (the port is open),
// so that its pauses of a millisecond, and the process's others, last
// about that; every way out of the reader gives it back.
class FinerTimer {
public:
    explicit FinerTimer(ReaderCalls& calls) : calls_(calls), granted_(calls.AskFinerTimer() == 0) {}
    ~FinerTimer()
    {
        if (granted_) {
            calls_.GiveBackFinerTimer();
        }
    }
    FinerTimer(const FinerTimer&) = delete;
    FinerTimer& operator=(const FinerTimer&) = delete;

private:
    ReaderCalls& calls_;
    bool granted_;
};

} // namespace

PortReader::Operation::Operation() { overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr); }

PortReader::Operation::~Operation()
{
    if (overlapped.hEvent != nullptr) {
        CloseHandle(overlapped.hEvent);
    }
}

PortReader::PortReader(HANDLE port, ReaderCalls& calls, Announce announce)
    : port_(port), calls_(calls), announce_(std::move(announce))
{
    stop_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    request_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    dropDone_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    operation_ = std::make_unique<Operation>();
    ended_ = true;
    if (stop_ == nullptr || request_ == nullptr || dropDone_ == nullptr || operation_->overlapped.hEvent == nullptr) {
        return;
    }
    ended_ = false;
    try {
        thread_ = std::thread([this] { Run(); });
        started_ = true;
    } catch (const std::system_error&) {
        ended_ = true;  // Started() says so
    }
}

PortReader::~PortReader()
{
    Stop();
    for (std::unique_ptr<Operation>& unfinished : unfinished_) {
        unfinished.release();  // NOLINT: left to the driver, see Stop
    }
    for (const HANDLE event : {stop_, request_, dropDone_}) {
        if (event != nullptr) {
            CloseHandle(event);
        }
    }
}

void PortReader::Stop()
{
    if (thread_.joinable()) {
        stopping_ = true;
        SetEvent(stop_);
        thread_.join();
    }
}

ReaderNews PortReader::Take()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    announced_ = false;
    ReaderNews taken = std::move(news_);
    news_ = ReaderNews{};
    return taken;
}

void PortReader::ExpectBytes(std::size_t count)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    expected_ = std::max<std::size_t>(count, 1);
}

void PortReader::OwnerWrote()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        awaitingWrite_ = false;
    }
    SetEvent(request_);
}

// The pending read may hold bytes that arrived before the call, which no
// purge of the driver reaches: the reader ends it and drops them first.
DWORD PortReader::DropDriverInput()
{
    ResetEvent(dropDone_);
    bool awaitReader = false;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (!ended_) {
            dropRequested_ = true;
            awaitReader = true;
        }
    }
    if (awaitReader) {
        SetEvent(request_);
        calls_.WaitForAny(&dropDone_, 1, kDropBoundMs);
    }
    return calls_.PurgeComm(port_, PURGE_RXCLEAR);
}

void PortReader::Run()
{
    const FinerTimer finerTimer(calls_);
    DWORD idlePauseMs = 0;
    while (!Stopping()) {
        Round round;
        if (!AwaitOwnersWrite() || !AwaitArrival(round) || !Gather(round)) {
            break;
        }
        if (!round.bytes.empty() || round.lineErrors != 0) {
            idlePauseMs = 0;
            Hand(std::move(round.bytes), round.lineErrors);
        } else if (!round.waitedItsBound && !IdlePause(idlePauseMs)) {
            break;
        }
    }
    Ended();
}

// After a reply handed whole the owner takes it and sets the next one's
// length before it writes the command that brings it: the next read waits
// for that write, its bound at most, so that it asks for that length. A
// read asked for sooner would ask for the last reply's, and a read cancelled
// just after it began is one wine at times never ends, while the bytes that
// come go into it. False when the reader ends.
bool PortReader::AwaitOwnersWrite()
{
    const HANDLE handles[] = {request_, stop_};
    const ULONGLONG boundAt = calls_.TickCount() + kOperationBoundMs;
    for (;;) {
        bool dropAsked = false;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            dropAsked = dropRequested_;
            if (!awaitingWrite_) {
                break;
            }
        }
        if (dropAsked) {
            AcknowledgeDrop();  // no read to end
        }
        const ULONGLONG now = calls_.TickCount();
        if (now >= boundAt) {
            break;  // bytes that come unasked wait no longer than this
        }
        const DWORD woken = calls_.WaitForAny(handles, 2, static_cast<DWORD>(boundAt - now));
        if (woken == WAIT_OBJECT_0 + 1) {
            return false;
        }
        if (woken == WAIT_FAILED) {
            Lost(GetLastError());
            return false;
        }
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    awaitingWrite_ = false;
    return true;
}

// The bytes the owner waits for: the driver ends the read when they have
// all come. False when the reader ends.
bool PortReader::AwaitArrival(Round& round)
{
    Operation& operation = *operation_;
    const DWORD size = BeginArrivalRead();
    const Outcome read = Perform(calls_.ReadFile(port_, operation.buffer, size, Next()), true);
    if (read.dropped) {
        AcknowledgeDrop();
    }
    if (read.ending == Ending::kStopped) {
        return false;
    }
    // Aborted: cancelled by the reader after its bound or for the owner's
    // drop, or by the system.
    if (read.ending == Ending::kFailed && read.error != ERROR_OPERATION_ABORTED) {
        Lost(read.error);
        return false;
    }
    round.waitedItsBound = read.boundReached || read.dropped;
    if (read.ending != Ending::kUnfinished && !read.dropped) {
        round.bytes.assign(operation.buffer, operation.buffer + std::min(read.transferred, size));
    }
    return true;
}

// The read's size is taken under the lock the owner's count and drop take:
// a drop asked for before it begins has no read to end.
DWORD PortReader::BeginArrivalRead()
{
    bool dropAsked = false;
    DWORD size = 0;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        dropAsked = dropRequested_;
        size = ArrivalReadSizeLocked();
    }
    if (dropAsked) {
        AcknowledgeDrop();
    }
    return size;
}

// What the owner waits for beyond what it has taken, less what waits for
// it to take: a reply handed in part is not asked for again whole, and
// after one handed whole comes the next, as long.
DWORD PortReader::ArrivalReadSizeLocked() const
{
    const std::size_t untaken = news_.bytes.size();
    const std::size_t wanted = untaken < expected_ ? expected_ - untaken : expected_;
    return static_cast<DWORD>(std::min(wanted, sizeof(Operation::buffer)));
}

void PortReader::AcknowledgeDrop()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        dropRequested_ = false;
    }
    SetEvent(dropDone_);
}

// A drop asked for now has no reader to wait for.
void PortReader::Ended()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        ended_ = true;
        dropRequested_ = false;
    }
    SetEvent(dropDone_);
}

// The line errors and the bytes the driver holds behind the first. False
// when the reader ends.
bool PortReader::Gather(Round& round)
{
    DWORD bytesQueued = 0;
    if (const DWORD error = calls_.ClearCommError(port_, round.lineErrors, bytesQueued); error != 0) {
        Lost(error);
        return false;
    }
    return bytesQueued == 0 || ReadQueued(bytesQueued, round.bytes);
}

// The bytes the driver said it holds, which end each read at once. A read
// that brings nothing (the input was dropped meanwhile) leaves the rest to
// the next round. False when the reader ends.
bool PortReader::ReadQueued(DWORD bytesQueued, std::vector<std::uint8_t>& arrived)
{
    DWORD taken = 0;
    while (taken < bytesQueued) {
        Operation& operation = *operation_;
        const DWORD size = std::min<DWORD>(bytesQueued - taken, sizeof operation.buffer);
        const Outcome read = Perform(calls_.ReadFile(port_, operation.buffer, size, Next()));
        if (read.ending == Ending::kStopped) {
            return false;
        }
        // Aborted: ended by the reader after kOperationBoundMs, with what it had.
        if (read.ending == Ending::kFailed && read.error != ERROR_OPERATION_ABORTED) {
            Lost(read.error);
            return false;
        }
        const DWORD transferred = read.ending == Ending::kUnfinished ? 0 : std::min(read.transferred, size);
        arrived.insert(arrived.end(), operation.buffer, operation.buffer + transferred);
        taken += transferred;
        if (transferred == 0) {
            break;
        }
    }
    return true;
}

// A driver that ends reads at once with nothing, over and over, is asked
// again after a pause that grows. False when the reader ends.
bool PortReader::IdlePause(DWORD& idlePauseMs)
{
    idlePauseMs = std::min(kMostIdlePauseMs, idlePauseMs + 1);
    return Pause(idlePauseMs);
}

// The current operation made ready for its next use. The read resets its
// event as it begins.
OVERLAPPED& PortReader::Next()
{
    OVERLAPPED& overlapped = operation_->overlapped;
    const HANDLE event = overlapped.hEvent;
    overlapped = OVERLAPPED{};
    overlapped.hEvent = event;
    return overlapped;
}

// The end of an operation the system was just asked for (started: its
// answer).
PortReader::Outcome PortReader::Perform(DWORD started, bool endsOnRequest)
{
    if (started == 0) {
        return Collect(true, kResultBoundMs);
    }
    if (started != ERROR_IO_PENDING) {
        return Outcome{Ending::kFailed, started, 0};
    }
    return AwaitOperation(endsOnRequest);
}

// A pending operation's end within its bound; the arrival read's also for
// the owner's drop.
PortReader::Outcome PortReader::AwaitOperation(bool endsOnRequest)
{
    const HANDLE handles[] = {operation_->overlapped.hEvent, stop_, request_};
    const ULONGLONG boundAt = calls_.TickCount() + kOperationBoundMs;
    for (;;) {
        const ULONGLONG now = calls_.TickCount();
        const DWORD left = now < boundAt ? static_cast<DWORD>(boundAt - now) : 0;
        const DWORD woken = calls_.WaitForAny(handles, endsOnRequest ? 3 : 2, left);
        if (woken == WAIT_OBJECT_0) {
            return Collect(true, kResultBoundMs);
        }
        if (woken == WAIT_OBJECT_0 + 2) {
            bool drop = false;
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                drop = dropRequested_;
            }
            if (!drop) {
                continue;  // a write: the read already serves it
            }
            calls_.CancelIo(port_, operation_->overlapped);
            Outcome dropped = Collect(true, kCancelBoundMs);
            dropped.dropped = true;
            return dropped;
        }
        if (woken == WAIT_TIMEOUT) {
            calls_.CancelIo(port_, operation_->overlapped);
            Outcome cancelled = Collect(true, kCancelBoundMs);
            cancelled.boundReached = true;
            return cancelled;
        }
        if (woken == WAIT_OBJECT_0 + 1) {
            return Abandon();
        }
        const DWORD error = GetLastError();
        Abandon();
        return Outcome{Ending::kFailed, error, 0};
    }
}

// Wine can signal an operation's end and never put its result in the
// OVERLAPPED: its helper thread writes the final status, and the thread
// that asked writes "pending" over it. After boundMs the operation is taken
// as one that ended with nothing.
PortReader::Outcome PortReader::Collect(bool stopEndsIt, DWORD boundMs)
{
    Outcome outcome;
    const ULONGLONG giveUpAt = calls_.TickCount() + boundMs;
    for (;;) {
        const DWORD error = calls_.GetOverlappedResult(port_, operation_->overlapped, outcome.transferred);
        if (error == 0) {
            return outcome;
        }
        if (error != ERROR_IO_INCOMPLETE) {
            outcome.ending = Ending::kFailed;
            outcome.error = error;
            return outcome;
        }
        if (calls_.TickCount() >= giveUpAt) {
            return Unfinished();
        }
        if (!stopEndsIt) {
            calls_.Sleep(1);  // the stop is set: Pause no longer waits
        } else if (!Pause(1)) {
            return Abandon();
        }
    }
}

// The reader is stopping: the operation is cancelled and waited for, as
// the driver writes into it until it has ended.
PortReader::Outcome PortReader::Abandon()
{
    calls_.CancelIo(port_, operation_->overlapped);
    Collect(false, kCancelBoundMs);
    return Outcome{Ending::kStopped, 0, 0};
}

// The driver may still write into the operation's OVERLAPPED and buffer:
// they stay its own, and the reader goes on with a new one.
PortReader::Outcome PortReader::Unfinished()
{
    unfinished_.push_back(std::move(operation_));
    operation_ = std::make_unique<Operation>();
    if (operation_->overlapped.hEvent == nullptr) {
        return Outcome{Ending::kFailed, GetLastError(), 0};
    }
    return Outcome{Ending::kUnfinished, 0, 0};
}

// False when the reader is to end.
bool PortReader::Pause(DWORD milliseconds) { return calls_.WaitForAny(&stop_, 1, milliseconds) == WAIT_TIMEOUT; }

// Looked at once a round without a call to the system, which costs a round
// trip to wine's server; every wait of the reader ends on the stop itself.
bool PortReader::Stopping() { return stopping_; }

void PortReader::Hand(std::vector<std::uint8_t> bytes, DWORD lineErrors)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    if (dropRequested_) {
        bytes.clear();  // they came before a drop the reader has yet to serve
    }
    if (bytes.empty() && lineErrors == 0) {
        return;
    }
    news_.bytes.insert(news_.bytes.end(), bytes.begin(), bytes.end());
    news_.lineErrors |= lineErrors;
    // A reply whole: the next is asked for once the owner has written. One
    // byte at a time may each be news of its own (an end of file).
    awaitingWrite_ = expected_ > 1 && news_.bytes.size() >= expected_;
    AnnounceLocked();
}

void PortReader::Lost(DWORD error)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    news_.lostError = error;
    AnnounceLocked();
}

void PortReader::AnnounceLocked()
{
    if (!announced_) {
        announced_ = announce_();
    }
}

} // namespace tavex
