#include "cli/host/stop_signals.h"

#include <array>
#include <csignal>

namespace tavex {

namespace {

constexpr std::array<int, 3> kStopSignals = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t workEnded = 0;
volatile std::sig_atomic_t stoppedAfterTheEnd = 0;

// Before the end the signal is raised again under its default action, which
// ends the process as if nothing had caught it.
extern "C" void OnStopSignal(int signal)
{
    if (workEnded == 0) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    stoppedAfterTheEnd = 1;
}

} // namespace

void CatchStopSignals()
{
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kStopSignals) {
        ::sigaction(signal, &action, nullptr);
    }
}

void WorkHasEnded() { workEnded = 1; }

bool StoppedAfterTheEnd() { return stoppedAfterTheEnd != 0; }

} // namespace tavex
