/*
 * Carries out the session's window requests on a thread loop: steps become posted calls, the
 * watchdog the loop's timer, and messages, status and progress are queued as reporter calls that
 * run together once the loop is idle. After each posted step or timer tick, a session that has
 * closed or gone back to idle runs the finish callback. Attach must come before any step or tick
 * runs, since both go through `session_`.
 */
#include "cli/device/cli_session_host.h"

#include <thread>

namespace tavex {

CliSessionHost::CliSessionHost(ThreadLoop& loop, IDownloadReporter& reporter, std::string fileField, int comIndex,
                               std::function<void()> finished)
    : loop_(loop), reporter_(reporter), finished_(std::move(finished)), fileField_(std::move(fileField)),
      comIndex_(comIndex)
{
}

CliSessionHost::~CliSessionHost() { FlushReports(); }

std::uint32_t CliSessionHost::TickCount()
{
    // Milliseconds since the host was made, cut to 32 bits, so the count wraps after about 49.7
    // days.
    const auto elapsed = std::chrono::steady_clock::now() - started_;
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

// A session that has gone back to idle, or a closed window, ends the program.
void CliSessionHost::AfterMessage()
{
    if (session_->IsClosed() || session_->State() == bpStateNONE) {
        finished_();
    }
}

void CliSessionHost::PostStepMessage()
{
    loop_.Post([this] {
        session_->OnStep();
        AfterMessage();
    });
}

unsigned CliSessionHost::StartTimer(unsigned timerId, unsigned periodMs)
{
    // Only the last id is remembered, and each tick hands that id back to the session.
    watchdogId_ = timerId;
    loop_.StartTimer(periodMs, [this] {
        session_->OnTimer(watchdogId_);
        AfterMessage();
    });
    return timerId;
}

bool CliSessionHost::StopTimer(unsigned)
{
    // The id is not used: the loop's timer is stopped whatever id is passed.
    loop_.StopTimer();
    return true;
}

// What was reported before the pause is shown during it.
void CliSessionHost::Pause(unsigned milliseconds)
{
    FlushReports();
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void CliSessionHost::ShowMessage(const std::string& text, const SystemReason& detail)
{
    // Counted as well as queued: a count above zero is what makes a finished run a failure.
    ++messagesShown_;
    lastMessage_ = MessageWithDetail(text, detail.text);
    lastReason_ = detail.category;
    Report([this, text, detail] { reporter_.Message(text, detail); });
}

void CliSessionHost::SetProgress(int percent)
{
    // Repeats of one percent are dropped; `progress_` starts at 0, so a first 0 is never reported.
    if (percent != progress_) {
        progress_ = percent;
        Report([this, percent] { reporter_.Progress(percent); });
    }
}

void CliSessionHost::SetStatusLine(const std::string& text)
{
    Report([this, text] { reporter_.Status(text); });
}

// The loop is made before the host and goes after it, with no turn between.
void CliSessionHost::Report(std::function<void()> report)
{
    // One idle call is asked for per batch; reports made before it runs join that batch.
    if (!flushAsked_) {
        flushAsked_ = true;
        loop_.WhenIdle([this] {
            flushAsked_ = false;
            FlushReports();
        });
    }
    reports_.push_back(std::move(report));
}

void CliSessionHost::FlushReports()
{
    std::vector<std::function<void()>> reports;
    // Swapped out first, so a report that queues another while running adds it to the next batch,
    // not to the vector being walked.
    reports.swap(reports_);
    for (const std::function<void()>& report : reports) {
        report();
    }
}

void CliSessionHost::EndDialog(int endCode)
{
    // Stored before the finish callback, so it can be read once the loop has quit.
    endCode_ = endCode;
    finished_();
}

} // namespace tavex
