#include "cli/host/stop_signals.h"

#include "platform/win32/windows_api.h"

#include <atomic>

namespace tavex {

namespace {

std::atomic<bool> workEnded{false};
std::atomic<bool> stoppedAfterTheEnd{false};

// FALSE hands the event to the next handler, the system's own, which ends
// the process.
BOOL WINAPI OnStopEvent(DWORD)
{
    if (!workEnded.load()) {
        return FALSE;
    }
    stoppedAfterTheEnd.store(true);
    return TRUE;
}

} // namespace

void CatchStopSignals() { SetConsoleCtrlHandler(&OnStopEvent, TRUE); }

void WorkHasEnded() { workEnded.store(true); }

bool StoppedAfterTheEnd() { return stoppedAfterTheEnd.load(); }

} // namespace tavex
