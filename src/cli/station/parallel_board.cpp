/*
 * Shows the station's devices in one of three styles: JSON events, one text line per event, or a
 * table redrawn in place. Each row keeps the raw device name for JSON and an escaped copy for
 * text. It also keeps the last status, percent, message, outcome and tally, so DrawTable and
 * Summary can rebuild from state alone. In JSON and line styles, statuses and progress are written
 * under a subject (the row, or the progress subject for that row), so that a newer write for the
 * same row can stand in for an older one. Ends, waits and messages go out as ordinary writes.
 */
#include "cli/station/parallel_board.h"

#include "cli/output/console_output.h"
#include "cli/output/download_reporter.h"
#include "cli/output/json_writer.h"
#include "cli/output/terminal_text.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace tavex {

namespace {

// A column at least `width` wide; a longer text keeps all of itself and
// pushes the columns after it along.
std::string PaddedTo(std::string text, std::size_t width)
{
    // Only pads and never cuts: a 20-character name in a 16-wide column stays 20 characters long.
    if (text.size() < width) {
        text.append(width - text.size(), ' ');
    }
    return text;
}

} // namespace

ParallelBoard::ParallelBoard(std::vector<std::string> devices, BoardStyle style) : style_(style)
{
    for (std::string& device : devices) {
        Row row;
        // Escaped once here and reused by every text style.
        row.shownDevice = TerminalSafe(device);
        row.device = std::move(device);
        rows_.push_back(std::move(row));
    }
}

std::string ParallelBoard::Row::Counts() const
{
    return "good " + std::to_string(tally.good) + ", failed " + std::to_string(tally.failed) + ", cancelled " +
           std::to_string(tally.cancelled);
}

// Every event names its device first.
JsonObject ParallelBoard::Event(std::size_t row, std::string_view name) const
{
    JsonObject event;
    // The "device" key is added before any other key.
    event.Add("device", rows_[row].device).Add("event", name);
    return event;
}

void ParallelBoard::EmitJson(const JsonObject& event) const { WriteOut(event.Text() + "\n"); }

void ParallelBoard::Status(std::size_t row, const std::string& text)
{
    // Stored in every style so that a table redraw shows it. JSON writes the raw text, lines
    // escape it here, and the table escapes it when drawing.
    rows_[row].status = text;
    if (style_ == BoardStyle::Json) {
        WriteStatus(Event(row, "status").Add("text", text).Text() + "\n", row);
    } else if (style_ == BoardStyle::Lines) {
        WriteStatus(rows_[row].shownDevice + ": " + TerminalSafe(text) + "\n", row);
    } else {
        DrawTable();
    }
}

void ParallelBoard::Progress(std::size_t row, int percent)
{
    rows_[row].percent = percent;
    // In line style progress prints nothing; only JSON and the table show percents.
    if (style_ == BoardStyle::Json) {
        // Each device's newest percent is what counts, whatever the others'.
        WriteRedraw(Event(row, "progress").Add("percent", std::int32_t{percent}).Text() + "\n",
                    RedrawSubject(Redrawn::Progress, row));
    } else if (style_ == BoardStyle::Table) {
        DrawTable();
    }
}

void ParallelBoard::Message(std::size_t row, const std::string& text, const SystemReason& detail)
{
    // In table style the message is only stored. Line style sends it to stderr with its detail,
    // escaped by TerminalSafeMessage.
    rows_[row].message = MessageWithDetail(text, detail.text);
    if (style_ == BoardStyle::Json) {
        JsonObject event = Event(row, "message");
        event.Add("text", text);
        EmitJson(AddReason(event, detail));
    } else if (style_ == BoardStyle::Lines) {
        WriteErr(rows_[row].shownDevice + ": " + TerminalSafeMessage(text, detail.text) + "\n");
    }
}

void ParallelBoard::Finished(std::size_t row, const DownloadOutcome& outcome, const DeviceTally& tally)
{
    Row& finished = rows_[row];
    finished.last = outcome;
    finished.tally = tally;
    if (style_ == BoardStyle::Json) {
        JsonObject event = Event(row, "end");
        AddOutcome(event, outcome)
            .Add("good", std::int32_t{tally.good})
            .Add("failed", std::int32_t{tally.failed})
            .Add("cancelled", std::int32_t{tally.cancelled});
        EmitJson(event);
    } else if (style_ == BoardStyle::Lines) {
        // In line style a failure shows only "failed" here, because its reason already came as a
        // Message. Every other result shows its closing line.
        const std::string how = outcome.result == DownloadResult::Failed ? "failed" : ClosingLine(outcome);
        WriteOut(finished.shownDevice + ": " + TerminalSafe(how) + " (" + finished.Counts() + ")\n");
    }
}

void ParallelBoard::NextKeyboard(std::size_t row)
{
    constexpr const char* kWaiting = "Waiting for the next keyboard: plug it in, or press Enter";
    if (style_ == BoardStyle::Json) {
        EmitJson(Event(row, "waiting"));
    } else if (style_ == BoardStyle::Lines) {
        WriteOut(rows_[row].shownDevice + ": " + kWaiting + "\n");
    } else {
        // The table empties the bar while the device waits for its next keyboard.
        rows_[row].status = kWaiting;
        rows_[row].percent = 0;
        DrawTable();
    }
}

void ParallelBoard::Awaiting(std::size_t row, int seconds)
{
    if (style_ == BoardStyle::Json) {
        EmitJson(Event(row, "waiting").Add("seconds", std::int32_t{seconds}));
    } else if (style_ == BoardStyle::Lines) {
        // WaitingText gets the raw device name, and its result is escaped afterwards.
        WriteOut(rows_[row].shownDevice + ": " + TerminalSafe(WaitingText(rows_[row].device, seconds)) + "\n");
    } else {
        rows_[row].status = TerminalSafe(WaitingText(rows_[row].device, seconds));
        DrawTable();
    }
}

// One line a device, redrawn in place. The first drawing puts the table on
// the screen, and every later one moves up over it, the whole table each
// time: the first must come out, while any later one may give way to the
// next.
void ParallelBoard::DrawTable()
{
    std::string table;
    if (tableDrawn_) {
        // Moves the cursor up one line per row. This works because each row below ends in exactly
        // one line feed.
        table += "\033[" + std::to_string(rows_.size()) + "A";
    }
    constexpr int kWidth = 24;
    for (const Row& row : rows_) {
        // The bar assumes a percent from 0 to 100. For 50 this gives 50 * 24 / 100 = 12 '#' and 12
        // '.' characters. At 100 the row's bar takes 33 bytes, well within 64.
        const int filled = row.percent * kWidth / 100;
        char bar[64];
        std::snprintf(bar, sizeof bar, " [%s%s] %3d%%\n", std::string(static_cast<std::size_t>(filled), '#').c_str(),
                      std::string(static_cast<std::size_t>(kWidth - filled), '.').c_str(), row.percent);
        // A carriage return then erase-to-end-of-line clears the old row first, so a shorter
        // status leaves no leftover characters.
        table += "\r\033[K" + PaddedTo(row.shownDevice, 16) + " " + PaddedTo(TerminalSafe(row.status), 40) + bar;
    }
    if (tableDrawn_) {
        WriteRedraw(table, RedrawSubject(Redrawn::Screen));
    } else {
        WriteOut(table);
    }
    tableDrawn_ = true;
}

void ParallelBoard::Summary()
{
    if (style_ == BoardStyle::Json) {
        // JSON has already given each device's end event, so there is no table to summarise.
        return;
    }
    // The header widths match the rows below: device 16, result 9, then the time field's " %8.1fs
    // ".
    std::string summary = "\n" + PaddedTo("device", 16) + " " + PaddedTo("result", 9) + "      time  message\n";
    for (const Row& row : rows_) {
        const DownloadOutcome& last = row.last;
        std::string message = last.result == DownloadResult::Failed ? last.message : ClosingLine(last);
        // Line feeds become spaces before escaping, so the message stays on the device's one row
        // and does not show as \x0a.
        std::replace(message.begin(), message.end(), '\n', ' ');
        char time[32];
        std::snprintf(time, sizeof time, " %8.1fs  ", last.seconds);
        summary += PaddedTo(row.shownDevice, 16) + " " + PaddedTo(std::string(ResultName(last.result)), 9) + time +
                   TerminalSafe(message) + "\n";
        // The counts line appears only after more than one download. Its 17 spaces equal the
        // 16-wide device column plus its separator.
        if (row.tally.Total() > 1) {
            summary += std::string(17, ' ') + row.Counts() + "\n";
        }
    }
    WriteOut(summary);
}

} // namespace tavex
