/*
 * Wraps another comm control, passing every call through to it, and writes a time-stamped line for
 * bytes sent, bytes received, a dropped input buffer and each open or close. Every line comes from
 * TraceLine: the terminal-safe device prefix fixed at construction, the microseconds since
 * construction, a label padded to eight columns, then the terminal-safe text. Trace turns bytes
 * into that text as space-separated hexadecimal pairs.
 */
#include "cli/device/tracing_comm_control.h"

#include "cli/output/console_output.h"
#include "cli/output/terminal_text.h"

#include <cstdio>

namespace tavex {

TracingCommControl::TracingCommControl(std::unique_ptr<ICommControl> inner, const std::string& device)
    : inner_(std::move(inner)), linePrefix_(TerminalSafe(device) + ": "), start_(std::chrono::steady_clock::now())
{
}

void TracingCommControl::SetOutput(const std::vector<std::uint8_t>& bytes)
{
    // Traced before the write, so a frame the inner control throws on still appears in the trace.
    Trace("sent", bytes);
    inner_->SetOutput(bytes);
}

void TracingCommControl::SetInBufferCount(std::int16_t count)
{
    inner_->SetInBufferCount(count);
    TraceLine("dropped", " what was received");
}

std::vector<std::uint8_t> TracingCommControl::GetInput()
{
    std::vector<std::uint8_t> bytes = inner_->GetInput();
    // An empty read writes no line, so polling with nothing waiting leaves the trace quiet.
    if (!bytes.empty()) {
        Trace("received", bytes);
    }
    return bytes;
}

// Opening and closing show in the trace, and a refusal with the reason the
// device gave; an open, what the device lacks (a pseudo-terminal's modem
// lines), since a keyboard's fault may come from it.
void TracingCommControl::SetPortOpen(bool open)
{
    try {
        inner_->SetPortOpen(open);
    } catch (const CommControlError& error) {
        TraceLine(open ? "open" : "close", std::string(" failed: ") + error.what());
        // Rethrown unchanged, so the caller gets the same error the trace recorded.
        throw;
    }
    TraceLine(open ? "open" : "close", "");
    if (open) {
        const std::string lacking = inner_->GetDeviceCapabilities().Lacking();
        TraceLine("device", lacking.empty() ? " lacks nothing" : " lacks " + lacking);
    }
}

void TracingCommControl::Trace(const char* direction, const std::vector<std::uint8_t>& bytes) const
{
    std::string hex;
    for (std::uint8_t byte : bytes) {
        char pair[4];
        // Each byte adds a space and two upper-case digits: bytes 0x0A and 0xFF give " 0A FF".
        // Four chars hold those three and the terminator.
        std::snprintf(pair, sizeof pair, " %02X", byte);
        hex += pair;
    }
    TraceLine(direction, hex);
}

void TracingCommControl::TraceLine(const char* what, const std::string& text) const
{
    using std::chrono::microseconds;
    const auto elapsed = std::chrono::duration_cast<microseconds>(std::chrono::steady_clock::now() - start_);
    char stamp[48];
    // A count of 1234 and "sent" give "       1234 us sent    ": the count is right-aligned in 11
    // columns and the label padded to 8, so the texts line up.
    std::snprintf(stamp, sizeof stamp, "%11lld us %-8s", static_cast<long long>(elapsed.count()), what);
    WriteTrace(linePrefix_ + stamp + TerminalSafe(text) + "\n");
}

} // namespace tavex
