#pragma once

// The stop signals outside a download's own relay: SIGINT, SIGTERM and
// SIGHUP on Linux; Ctrl-C, Ctrl-Break and the console's close on Windows.
// While the command works they act as the system makes them (the process
// ends); once its work has ended and only its output waits for a reader
// that stopped reading, a stop ends that wait instead of the process, so
// that the exit status stays the work's.

namespace tavex {

// Call first thing; a relay set up later takes the signals over for its
// life and hands them back.
void CatchStopSignals();

// The work is done: from now on a stop only ends the wait for the output.
void WorkHasEnded();

// A stop came after the work ended.
bool StoppedAfterTheEnd();

} // namespace tavex
