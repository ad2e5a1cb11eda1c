/*
 * Implements ReaderCalls by passing each call straight to the Win32 function of the same purpose
 * and turning a BOOL result into 0 or GetLastError's code; SystemReaderCalls hands out one shared
 * instance of it.
 */
#include "serial/win32/reader_calls.h"

#include <timeapi.h>

namespace tavex {

namespace {

DWORD ErrorOf(BOOL succeeded) { return succeeded ? 0 : GetLastError(); }

class SystemCalls : public ReaderCalls {
public:
    DWORD ReadFile(HANDLE port, std::uint8_t* into, DWORD size, OVERLAPPED& overlapped) override
    {
        // No count pointer is passed because the read is overlapped: the number of bytes comes
        // later from GetOverlappedResult.
        return ErrorOf(::ReadFile(port, into, size, nullptr, &overlapped));
    }

    DWORD GetOverlappedResult(HANDLE port, OVERLAPPED& overlapped, DWORD& transferred) override
    {
        // FALSE for bWait keeps this from blocking: an unfinished operation answers
        // ERROR_IO_INCOMPLETE.
        return ErrorOf(::GetOverlappedResult(port, &overlapped, &transferred, FALSE));
    }

    DWORD ClearCommError(HANDLE port, DWORD& lineErrors, DWORD& bytesQueued) override
    {
        COMSTAT status{};
        // status is zero-initialised, so when ClearCommError fails, bytesQueued comes back 0.
        const DWORD error = ErrorOf(::ClearCommError(port, &lineErrors, &status));
        bytesQueued = status.cbInQue;
        return error;
    }

    // CancelIoEx cancels only the operation on this OVERLAPPED, and its result is ignored: the
    // operation's end still has to be collected through the OVERLAPPED.
    void CancelIo(HANDLE port, OVERLAPPED& overlapped) override { ::CancelIoEx(port, &overlapped); }

    DWORD PurgeComm(HANDLE port, DWORD flags) override { return ErrorOf(::PurgeComm(port, flags)); }

    DWORD WaitForAny(const HANDLE* handles, DWORD count, DWORD milliseconds) override
    {
        return ::WaitForMultipleObjects(count, handles, FALSE, milliseconds);
    }

    void Sleep(DWORD milliseconds) override { ::Sleep(milliseconds); }

    ULONGLONG TickCount() override { return ::GetTickCount64(); }

    DWORD AskFinerTimer() override
    {
        // A refusal of the finer period is reported as ERROR_INVALID_PARAMETER, since
        // timeBeginPeriod gives no system error code.
        return ::timeBeginPeriod(kFinerTimerMs) == TIMERR_NOERROR ? 0 : ERROR_INVALID_PARAMETER;
    }

    void GiveBackFinerTimer() override { ::timeEndPeriod(kFinerTimerMs); }

private:
    static constexpr UINT kFinerTimerMs = 1;
};

} // namespace

ReaderCalls& SystemReaderCalls()
{
    // A function-local static is built on the first call, and C++11 makes that initialisation
    // happen once even across threads.
    static SystemCalls calls;
    return calls;
}

} // namespace tavex
