#pragma once

// One write of the command line's output, as it waits for the console.

#include <cstddef>
#include <string>

namespace tavex {

enum class ConsoleStream { Out, Err };

// What a write is worth to a reader that lags behind.
enum class WriteKind {
    Kept,    // every one is written: ends, messages, summaries, log lines
    Redraw,  // only the newest of its subject counts (a progress, the live table)
    Status,  // a device's status: kept while the reader keeps up, the newest only while it lags
    Trace,   // a trace line: kept while the reader keeps up, dropped and counted past the bound
};

struct ConsoleWrite {
    ConsoleStream stream = ConsoleStream::Out;
    std::string text;
    WriteKind kind = WriteKind::Kept;
    std::size_t subject = 0;  // of a redraw or a status: what it stands for
};

// Subjects of redraws and statuses: the screen (the updating line, the live
// table), and each device's progress and status.
enum class Redrawn : std::size_t { Screen, Progress, Status };
inline constexpr std::size_t RedrawSubject(Redrawn what, std::size_t device = 0)
{
    return device * 3 + static_cast<std::size_t>(what);
}

} // namespace tavex
