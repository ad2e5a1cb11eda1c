/*
 * Runs one download or identification on one target: it waits for the device when asked, builds
 * the thread loop, the window host, the comm control host and the image files (backed by the
 * shared cache when one is given), drives the session until it goes back to idle, then reads the
 * outcome off the host and the session. Cancel and Close set a stop flag that the device wait
 * polls and, while the session exists, pass the request on to it.
 */
#include "cli/device/session_run.h"

#include "cli/device/cli_control_host.h"
#include "cli/device/cli_session_host.h"
#include "cli/device/device_wait.h"
#include "cli/host/device_access.h"
#include "cli/host/thread_loop.h"
#include "protocol/bootloader_frames.h"
#include "session/end_codes.h"
#include "text/hex_digits.h"

#include <chrono>
#include <optional>

namespace tavex {

namespace {

// A cancel stays a cancel whatever the session met after it: a late reply's
// time-out, a port that would not close, a device lost.
DownloadResult ResultOf(const CliSessionHost& host, const DownloadSession& session)
{
    // Checked first, so a cancel wins over any message shown after it; otherwise any message shown
    // at all makes the run a failure.
    if (session.WasCancelled()) {
        return DownloadResult::Cancelled;
    }
    return host.MessagesShown() > 0 ? DownloadResult::Failed : DownloadResult::Ok;
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    // Elapsed time as a double, e.g. 1250 ms gives 1.25.
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

SessionRun::SessionRun(const DownloadOptions& options, DownloadTarget target, IDownloadReporter& reporter,
                       SystemImageFiles::Sharing sharing, SnapshotCache* snapshots)
    : options_(options), target_(std::move(target)), reporter_(reporter), sharing_(sharing), snapshots_(snapshots)
{
}

DownloadOutcome SessionRun::Run()
{
    const auto started = std::chrono::steady_clock::now();
    DownloadOutcome outcome;
    outcome.image = options_.file;
    outcome.device = target_.Label();
    // With no wait asked for, a missing device is left to the session's own open to report.
    if (options_.waitSeconds > 0 && !DeviceCame(outcome)) {
        outcome.seconds = SecondsSince(started);
        return outcome;
    }

    ThreadLoop loop;
    // The session's COM selection counts from zero, so COM3 becomes 2; the finish callback quits
    // the loop Run blocks in below.
    CliSessionHost host(loop, reporter_, options_.file, target_.ShownComNumber() - 1,
                        [&loop] { loop.Quit(); });
    CliControlHost controls(target_, options_.trace);
    SystemImageFiles platformFiles(sharing_);
    std::optional<CachedSnapshotFiles> cachedFiles;
    if (snapshots_ != nullptr) {
        cachedFiles.emplace(platformFiles, *snapshots_);
    }
    // The cache wraps the platform files, so both are declared before the session and outlive it.
    IImageFiles& files = cachedFiles ? static_cast<IImageFiles&>(*cachedFiles) : platformFiles;
    DownloadSession session(host, host, controls, files);
    host.Attach(session);
    session.ApproveOnlyImage(options_.imageSha256);
    host.OnKeyboardIdentified([&controls](const KeyboardIdRecord& id) { controls.TraceIdentity(HexDigits(id)); });
    session_ = &session;
    session.OnInitSession();
    // A session closed during its start-up gets no download or identify call.
    if (!session.IsClosed()) {
        options_.identifyOnly ? session.OnIdentify() : session.OnDownload();
        // A session already back to idle after the first call needs no loop.
        if (session.State() != bpStateNONE) {
            loop.Run();
        }
    }
    // Reports still queued when the loop quit are handed on before the outcome is read; `session_`
    // is cleared so a later Cancel or Close no longer reaches a session about to be destroyed.
    host.FlushReports();
    session_ = nullptr;

    outcome.result = ResultOf(host, session);
    outcome.message = host.LastMessage();
    // A cancel that left no message but lost the device still says so.
    if (outcome.result == DownloadResult::Cancelled && outcome.message.empty() &&
        session.EndDetail().category == ErrorCategory::kLost) {
        outcome.message = "The device was lost after the cancel.";
    }
    // The last shown message's reason wins; without one, the session's end detail gives it.
    outcome.reason = host.LastReason() != ErrorCategory::kNone ? host.LastReason() : session.EndDetail().category;
    outcome.hardware = session.KeyboardHardware();
    if (session.KeyboardId()) {
        outcome.keyboardId = HexDigits(*session.KeyboardId());
    }
    outcome.identifyOnly = options_.identifyOnly;
    if (session.PingAnswered()) {
        // Only the bootloader's own identification is taken as an answer.
        outcome.identification.assign(bootloader::kIdentification.begin(), bootloader::kIdentification.end());
    }
    outcome.blocks = session.BlockCount();
    outcome.dataBytes = session.DataBytesSent();
    outcome.imageSha256 = session.ImageSha256();
    outcome.imageNotApproved = session.RefusedUnapprovedImage();
    outcome.seconds = SecondsSince(started);
    return outcome;
}

// A stop while the device is awaited cancels the download before any frame.
bool SessionRun::DeviceCame(DownloadOutcome& outcome)
{
    const std::string device = target_.DevicePath();
    // The waiting notice appears only when the device is not ready at once.
    if (!DeviceReady(device)) {
        reporter_.Waiting(target_.Label(), options_.waitSeconds);
    }
    switch (WaitForDevice(device, options_.waitSeconds, [this] { return stopRequested_; })) {
    case DeviceWait::Appeared:
    case DeviceWait::NeverADevice:  // the session's open says why at once
        return true;
    case DeviceWait::Stopped:
        outcome.result = DownloadResult::Cancelled;
        return false;
    // Only a time-out falls through to the message below.
    case DeviceWait::TimedOut:
        break;
    }
    // A device present but held gives an in-use message naming what holds it; an absent one gives
    // not-found.
    const DeviceNeverCame neverCame = DeviceNeverCameMessage(device, options_.waitSeconds);
    outcome.message = MessageWithDetail(neverCame.message, neverCame.reason.text);
    outcome.reason = neverCame.reason.category;
    reporter_.Message(neverCame.message, neverCame.reason);
    return false;
}

void SessionRun::Cancel()
{
    stopRequested_ = true;
    // Before the session exists, or after Run has cleared it, only the flag is set, and the device
    // wait reads it.
    if (session_ != nullptr) {
        session_->OnOK();
    }
}

void SessionRun::Close()
{
    stopRequested_ = true;
    if (session_ != nullptr) {
        // Unlike Cancel, this ends the session with the operator-close code rather than going
        // through its OK handler.
        session_->EndSession(kEndOperatorClose);
    }
}

} // namespace tavex
