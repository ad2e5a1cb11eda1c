/*
 * Runs one download dialog's session. OnInitSession creates the event window, comm control, port
 * settings and watchdog timer. OnDownload opens the image, reads it into a snapshot, and refuses
 * it when it holds no firmware or is unapproved. It then sends the machine on-line at 19200 baud,
 * and at 57600 once if PING or read-ID gets no answer in time. Posted steps run through OnStep on
 * the machine chosen by fileKind. OnTimer acts as the reply watchdog and OnOK closes, cancels or
 * goes off-line. EndSession tears everything down once and sets closed, after which every handler
 * returns at once.
 */
#include "session/download_session.h"

#include "image/sha256.h"
#include "session/end_codes.h"
#include "text/format.h"

namespace tavex {

namespace {

// Known set-up failures get their own text, and any other code shows the internal-error message
// with the number.
std::string EndCodeMessage(int endCode)
{
    switch (endCode) {
    case kEndPortSettingsRefused:
        return std::string(StringText<string_id::kSessionNotInitialized>);
    case kEndNoEventWindow:
        return std::string(StringText<string_id::kNoEventHandler>);
    case kEndNoCommControl:
        return std::string(StringText<string_id::kNoCommControl>);
    case kEndNoTimer:
        return std::string(StringText<string_id::kNoTimer>);
    default:
        return Message<string_id::kInternalErrorNumber>(endCode);
    }
}

} // namespace

DownloadSession::DownloadSession(ISessionHost& host, ISessionWindow& window, ICommControlHost& controls,
                                 IImageFiles& files, bool ntPlatform)
    : commControl(controls), portHandler(ntPlatform), replyStopwatch(host), host(host), window(window),
      files(files)
{
}

// The message number is ignored: any post only schedules the next step.
void DownloadSession::PostMessage(std::uint32_t) { PostStep(); }

// Keeps the session's copy of the state equal to the port handler's.
void DownloadSession::SetMachineState(ProtocolState state)
{
    machineState = state;
    portHandler.SetState(state);
}

// kStepMessage is the message the handler posts back to this session to drive steps.
bool DownloadSession::ConfigurePort() { return portHandler.Configure(commControl, portSettings, *this, kStepMessage); }

// Each set-up step runs only if the one before succeeded, and the first failure ends the session
// with its own code. initialized is set only after all of them succeed, and OnOK reads it to
// choose between closing and cancelling.
void DownloadSession::OnInitSession()
{
    imageFile.reset();
    image = {};
    timerId = 0;
    portOpen = false;
    directiveParser.fileKind = FileKind::None;
    cancelRequested = false;
    SetStatus(string_id::kStatusOffLine);
    buttonText = std::string(StringText<string_id::kButtonClose>);
    window.SetButtonText(buttonText);
    if (!commControl.CreateEventWindow()) {
        EndSession(kEndNoEventWindow);
        return;
    }
    if (!commControl.CreateControl()) {
        EndSession(kEndNoCommControl);
        return;
    }
    portSettings = MainWindowPortSettings();
    if (!ConfigurePort()) {
        EndSession(kEndPortSettingsRefused);
        return;
    }
    // A timer id of 0 means the host could not start the watchdog.
    timerId = host.StartTimer(kWatchdogTimerId, kWatchdogPeriodMs);
    if (timerId == 0) {
        EndSession(kEndNoTimer);
        return;
    }
    portHandler.SetState(bpStateNONE);
    window.FillComList(port_lists::kPortCount, portSettings.portIndex);
    initialized = true;
}

void DownloadSession::OnDownload()
{
    if (closed) {
        return;
    }
    // Clears the previous run's results before the file is opened, so a failed open leaves none
    // behind.
    BeginRun(false);
    OpenedImage opened = OpenImage(files, window.FileFieldText());
    fileName = opened.fileName;
    if (!opened.imageFile) {
        window.ShowMessage(opened.message, opened.detail);
        return;
    }
    // The image is rejected by the two checks below before fileKind is set, so rejection leaves no
    // step machine chosen for this file.
    imageFile = std::move(opened.imageFile);
    HoldSnapshot(opened.fileLength, opened.stamp);
    if (SnapshotHoldsNoFirmware(opened.fileKind)) {
        CloseImage();
        window.ShowMessage(Message<string_id::kNoFirmwareRecords>(fileName), {});
        return;
    }
    // Decided on the copy that is sent: a file replaced after this has no say.
    if (const std::optional<std::string> refusal = RefusalOfUnapproved(fileName, imageSha256, approvedSha256)) {
        CloseImage();
        refusedUnapproved = true;
        window.ShowMessage(*refusal, {});
        return;
    }
    directiveParser.fileKind = opened.fileKind;
    directiveParser.Reset();
    GoOnlineFirst();
}

// PING and read-ID as a download begins, and off-line once the keyboard's
// identity is in: no image, and nothing that writes, an end-of-table
// included, whatever ends it.
void DownloadSession::OnIdentify()
{
    if (closed) {
        return;
    }
    // Identification runs the S19 machine with no file name and no image.
    BeginRun(true);
    fileName.clear();
    directiveParser.fileKind = FileKind::S19;
    directiveParser.Reset();
    GoOnlineFirst();
}

// Resets everything a run reports: messages, cancel flags, the keyboard's identity, the bytes
// sent, the hash and the refusal.
void DownloadSession::BeginRun(bool identifying)
{
    sessionMessage.clear();
    sessionDetail = {};
    cancelled = false;
    cancelRequested = false;
    identifyOnly = identifying;
    pingAnswered = false;
    keyboardHardware.reset();
    keyboardId.reset();
    dataBytesSent = 0;
    imageSha256.clear();
    refusedUnapproved = false;
}

void DownloadSession::GoOnlineFirst()
{
    portHandler.SetState(bpStateGOONLINE);
    blockCount = 0;
    portSettings.portIndex = window.ComSelection();
    buttonText = std::string(StringText<string_id::kButtonCancel>);
    window.SetButtonText(buttonText);
    window.EnableInputControls(false);
    // Cleared here so that each run may fall back to 57600 once.
    baudRetried = false;
    GoOnlineAt(kBaudIndex19200);
}

// The file stays open and locked until the download ends, but the transfer
// reads this copy of it.
void DownloadSession::HoldSnapshot(std::uint64_t fileLength, const std::optional<FileStamp>& stamp)
{
    // The image's byte source reads the snapshot's bytes. CloseImage therefore drops the source,
    // the image's pointer to it and the snapshot together.
    snapshot = files.Snapshot(window.FileFieldText(), stamp, *imageFile, fileLength);
    snapshotSource = std::make_unique<MemoryByteSource>(snapshot->bytes, snapshot->readFailed);
    imageSha256 = snapshot->sha256;
    image = {snapshotSource.get(), fileLength, 0, 0, fileName};
}

// Read before any frame: a download of no firmware would end "good" having
// written nothing.
bool DownloadSession::SnapshotHoldsNoFirmware(FileKind kind) const
{
    // The lambda holds its own shared_ptr, so the bytes it reads stay alive as long as the check
    // keeps it, and each call gives a fresh source over the same bytes.
    const std::shared_ptr<const ImageSnapshot> held = snapshot;
    ImageToCheck whole{kind, fileName, image.fileLength, [held](std::string&) -> std::unique_ptr<IByteSource> {
                           return std::make_unique<MemoryByteSource>(held->bytes, held->readFailed);
                       }};
    return HoldsNoFirmware(whole);
}

// Configures the port at this speed and sends the machine on-line; a port
// that refuses its settings closes the window.
void DownloadSession::GoOnlineAt(std::int32_t baudIndex)
{
    portSettings.baudIndex = baudIndex;
    if (!ConfigurePort()) {
        EndSession(kEndPortSettingsRefused);
        return;
    }
    SetMachineState(bpStateGOONLINE);
    PostStep();
}

void DownloadSession::OnStep()
{
    // A step posted before the session closed and delivered after it is dropped here.
    if (closed) {
        return;
    }
    switch (directiveParser.fileKind) {
    case FileKind::S19:
        RunS19Step();
        break;
    case FileKind::S20:
        RunS20Step();
        break;
    case FileKind::None:
        break;
    }
}

void DownloadSession::FallBackTo57600()
{
    // The port is closed before GoOnlineAt configures it again. baudRetried makes a second silence
    // end the run instead of retrying.
    portHandler.ClosePort();
    baudRetried = true;
    GoOnlineAt(kBaudIndex57600);
}

void DownloadSession::OnTimer(unsigned tickedTimer)
{
    // Ticks of other timers, and any tick once the watchdog is stopped, are ignored.
    if (closed || tickedTimer != timerId || timerId == 0) {
        return;
    }
    const ProtocolState state = portHandler.GetState();
    const bool late = replyStopwatch.Elapsed() > kReplyLimitMs;
    switch (state) {
    case bpStateSENT_C0:
    case bpStateSENT_T7:
        if (!late) {
            return;
        }
        // For example, no PING reply at 19200 leads to a retry at 57600. If that is silent too, or
        // a cancel is pending, the run ends with a message naming the unanswered command.
        if (!baudRetried && !cancelRequested) {
            FallBackTo57600();
            return;
        }
        sessionMessage = state == bpStateSENT_C0 ? std::string(StringText<string_id::kNoCommunication>) : std::string(StringText<string_id::kNoKeyboardId>);
        SetMachineState(bpStateRECEIVE_UK);
        baudRetried = false;
        PostStep();
        return;
    case bpStateSENT_C1:
    case bpStateSENT_S2:
    case bpStateSENT_S8:
        // A late reply in a data exchange counts as a read time-out, and the posted step handles
        // it.
        if (late) {
            portHandler.TimeoutRead();
            PostStep();
        }
        return;
    // A tick that finds the machine in any of these states, or in a value past kLastProtocolState,
    // sets bpStateER_INTERNAL and posts a step.
    case bpStateREADYNEXTTABLE:
    case bpStateREADYNEXTSLOT:
    case bpStateSEND_CA:
    case bpStateSEND_N2:
    case bpStateSEND_T0:
    case bpStateSEND_T7:
    case bpStateSENT_CA:
    case bpStateSENT_N2:
    case bpStateSENT_T0:
    case bpStateRECEIVE_DT:
        break;
    default:
        if (state <= kLastProtocolState) {
            return;  // states a tick leaves alone
        }
        break;
    }
    SetMachineState(bpStateER_INTERNAL);
    PostStep();
}

void DownloadSession::OnOK()
{
    if (closed) {
        return;
    }
    const ProtocolState state = portHandler.GetState();
    // Three cases. An idle machine closes the dialog. A running download, past PING, is cancelled
    // by the end-of-table. Otherwise the machine goes off-line.
    if (initialized && state == bpStateNONE) {
        fileName = window.FileFieldText();
        EndSession(kEndOperatorClose);
        return;
    }
    // The machine's state is left as it is: the terminate's reply drives the following steps.
    if (initialized && state != bpStateSENT_C0 && !identifyOnly) {
        cancelRequested = true;
        cancelled = true;
        host.Pause(kTerminatePauseMs);
        // A reply that came during the pause answers a command the cancel
        // ends; left in, it would run into the end-of-table's own "OK" and
        // neither would be recognised.
        portHandler.DiscardInput();
        portHandler.SendTerminate();
        return;
    }
    // Once set, cancelled stays set, and a press while the machine is not idle counts as a cancel.
    cancelled = cancelled || state != bpStateNONE;
    SetMachineState(bpStateGOOFFLINE);
    SetStatus(string_id::kStatusOffLine);
    PostStep();
}

void DownloadSession::EndSession(int endCode)
{
    // closed makes teardown run at most once, whoever calls it.
    if (closed) {
        return;
    }
    const ProtocolState state = portHandler.GetState();
    cancelled = cancelled || (endCode == kEndOperatorClose && state != bpStateNONE);
    // The end-of-table is sent only once the machine is past PING and only on a download, as
    // identification writes nothing.
    if (state != bpStateNONE && state != bpStateSENT_C0 && !identifyOnly) {
        host.Pause(kTerminatePauseMs);
        portHandler.SendTerminate();
    }
    // The flag and the timer id are cleared only when closing or stopping succeeds.
    if (portOpen && portHandler.ClosePort()) {
        portOpen = false;
    }
    if (timerId != 0 && host.StopTimer(kWatchdogTimerId)) {
        timerId = 0;
    }
    portHandler.ReleaseBuffers();
    CloseImage();
    closed = true;
    // An operator's close ends quietly. Any other end shows the message set during the run, or
    // else the end code's own text.
    if (endCode != kEndOperatorClose) {
        if (sessionMessage.empty()) {
            sessionMessage = EndCodeMessage(endCode);
        }
        window.ShowMessage(sessionMessage, sessionDetail);
    }
    window.EndDialog(endCode);
}

void DownloadSession::CloseImage()
{
    imageFile.reset();
    image.imageFile = nullptr;
    snapshotSource.reset();
    snapshot.reset();
}

void DownloadSession::ErrorEnd(FileKind machine, ProtocolState stepState)
{
    // Unlike EndSession, this leaves the dialog open. If the port failed to close, the status
    // shows an error and the input controls stay disabled.
    if (portOpen && portHandler.ClosePort()) {
        portOpen = false;
    }
    CloseImage();
    if (sessionMessage.empty()) {
        sessionMessage = Message<string_id::kInternalErrorCode>(InternalErrorCode(machine, stepState));
    }
    window.ShowMessage(sessionMessage, sessionDetail);
    if (portOpen) {
        ShowStatus(string_id::kStatusError);
    } else {
        ShowStatus(string_id::kStatusOffLine);
        window.EnableInputControls(true);
        buttonText = std::string(StringText<string_id::kButtonClose>);
        window.SetButtonText(buttonText);
    }
    window.SetProgress(0);
    SetMachineState(bpStateNONE);
    cancelRequested = false;
}

void DownloadSession::ReturnToIdle()
{
    ShowStatus(string_id::kStatusOffLine);
    window.EnableInputControls(true);
    buttonText = std::string(StringText<string_id::kButtonClose>);
    window.SetButtonText(buttonText);
    window.SetProgress(0);
    SetMachineState(bpStateNONE);
    cancelRequested = false;
}

void DownloadSession::ShowStatus(int stringId)
{
    statusText = std::string(LoadString(stringId));
    window.SetStatusLine(statusText);
}

// Only the PING step names the line's speed, and pauses so that the operator
// can read it.
void DownloadSession::SetStatus(int stringId)
{
    statusText = std::string(LoadString(stringId));
    // Only the PING step gets the speed appended, and only it pauses for kPingPauseMs.
    const bool pingStep = portHandler.GetState() == bpStateSEND_C0;
    if (pingStep) {
        statusText += portSettings.baudIndex == kBaudIndex19200 ? StringText<string_id::kPingAt19200>
                                                                : StringText<string_id::kPingAt57600>;
    }
    window.SetStatusLine(statusText);
    if (pingStep) {
        host.Pause(kPingPauseMs);
    }
}

template <int Id>
void DownloadSession::SetStatusNumber(int number)
{
    statusText = Message<Id>(number);
    window.SetStatusLine(statusText);
}
// Only kStatusWritingBlock is instantiated here, so any other Id used elsewhere fails at link
// time.
template void DownloadSession::SetStatusNumber<string_id::kStatusWritingBlock>(int);

// Computed in 64 bits: the 32-bit product wrapped for images past 42 MB.
void DownloadSession::UpdateProgress()
{
    // A zero-length image shows 0% rather than dividing by zero. For example, 30,000 of 120,000
    // bytes read gives 25.
    const std::uint64_t percent = image.fileLength == 0 ? 0 : image.bytesRead * 100 / image.fileLength;
    window.SetProgress(static_cast<int>(percent));
}

} // namespace tavex
