// The two transfer machines. Each step reads the protocol state, does that
// state's work, and either posts the next step itself or leaves it to the
// keyboard's reply or to the watchdog. The .s20 machine is the .s19 machine
// with the directive parser wired in and a cancel check of its own.

#include "image/image_scan.h"
#include "image/next_line.h"
#include "protocol/bootloader_frames.h"
#include "serial/comm_event.h"
#include "session/download_session.h"
#include "text/format.h"

namespace tavex {

namespace {

// The state whose step sends a record of this kind.
ProtocolState SendStateOf(RecordKind kind)
{
    switch (kind) {
    case RecordKind::FlashSector:
        return bpStateSEND_C1;
    case RecordKind::WriteBlock:
        return bpStateSEND_S2;
    case RecordKind::EndOfTable:
        break;
    }
    return bpStateSEND_S8;
}

bool IsRecordCommand(ProtocolState state)
{
    return state == bpStateSEND_C1 || state == bpStateSEND_S2 || state == bpStateSEND_S8;
}

} // namespace

void DownloadSession::RunS19Step() { RunStep(FileKind::S19); }

void DownloadSession::RunS20Step() { RunStep(FileKind::S20); }

// After a cancel's end-of-table the keyboard may still answer the command
// the cancel ended: late, together with the end-of-table's own reply, or
// never. Whatever the step finds, the download ends off-line as the cancel
// it is; a device lost on the way is kept as the cancel's detail.
void DownloadSession::CancelCheck()
{
    const ProtocolState state = portHandler.GetState();
    const bool lineLost = state == bpStateEX_RECEIVE ||
                          (state == bpStateEX_OTHER && portHandler.GetLastEvent() == MapCommEvent(comm_event::kDcb));
    if (lineLost) {
        sessionDetail.category = ErrorCategory::kLost;
    }
    SetMachineState(bpStateGOOFFLINE);
}

void DownloadSession::RunStep(FileKind machine)
{
    if (cancelRequested) {
        CancelCheck();
    }
    const ProtocolState s = portHandler.GetState();
    switch (s) {
    case bpStateGOONLINE:
        DoGoOnline(machine, s);
        return;
    case bpStateSEND_C0:
        SetStatus(string_id::kStatusSendingPing);
        FinishSend(portHandler.SendPing(), machine, s);
        return;
    case bpStateRECEIVE_C0:
        pingAnswered = true;
        SetStatus(string_id::kStatusReceivedPong);
        SetMachineState(bpStateSEND_T7);
        PostStep();
        return;
    case bpStateSEND_T7:
        SetStatus(string_id::kStatusReadingId);
        FinishSend(portHandler.SendReadId(), machine, s);
        return;
    case bpStateRECEIVE_T7:
        DoReceiveKeyboardId(machine, s);
        return;
    case bpStateREADYNEXTRECORD:
        DoReadNextRecord(machine, s);
        return;
    case bpStateSEND_C1:
    case bpStateSEND_S2:
    case bpStateSEND_S8:
        DoSendRecord(machine, s);
        return;
    case bpStateRECEIVE_OK:
        DoReceiveOk(machine, s);
        return;
    case bpStateRECEIVE_CE:
        sessionMessage = std::string(StringText<string_id::kCommunicationError>);
        ErrorEnd(machine, s);
        return;
    case bpStateRECEIVE_FE:
        sessionMessage = std::string(StringText<string_id::kCommandError>);
        ErrorEnd(machine, s);
        return;
    case bpStateRECEIVE_UK:
        // Without the time-out flag the watchdog's message (or none) stands.
        if (portHandler.IsTimedOut()) {
            portHandler.ClearTimedOut();
            sessionMessage = std::string(StringText<string_id::kTimedOut>);
        }
        ErrorEnd(machine, s);
        return;
    case bpStateEX_RECEIVE:
    case bpStateEX_OTHER:
    case StateEX_USERDEF:
    case bpStateEX_UNDEF:
    case bpStateER_INTERNAL:
        sessionMessage = Message<string_id::kInternalErrorCode>(InternalErrorCode(machine, s, portHandler.GetLastEvent()));
        // The controls raise the DCB line error only for a device gone.
        if (portHandler.GetLastEvent() == MapCommEvent(comm_event::kDcb)) {
            sessionDetail.category = ErrorCategory::kLost;
        }
        ErrorEnd(machine, s);
        return;
    case bpStateGOOFFLINE:
        DoGoOffline(machine, s);
        return;
    default:
        SetMachineState(bpStateER_INTERNAL);
        ErrorEnd(machine, s);
        return;
    }
}

void DownloadSession::DoGoOnline(FileKind machine, ProtocolState s)
{
    SetStatus(string_id::kStatusEstablishing);
    portSettings.portIndex = window.ComSelection();
    if (machine == FileKind::S20) {
        directiveParser.Reset();
    }
    const int comNumber = portSettings.portIndex + 1;
    try {
        commControl.SelectPort(portSettings.portIndex);
    } catch (const CommControlError& error) {
        sessionMessage = Message<string_id::kSelectPortFailed>(comNumber);
        sessionDetail = {error.what(), error.Category()};
        ErrorEnd(machine, s);
        return;
    }
    if (!portHandler.OpenPort()) {
        sessionMessage = Message<string_id::kPortNotOpened>(comNumber);
        sessionDetail = portHandler.OpenFailure();
        ErrorEnd(machine, s);
        return;
    }
    portOpen = true;
    SetMachineState(bpStateSEND_C0);
    PostStep();
}

void DownloadSession::DoReceiveKeyboardId(FileKind machine, ProtocolState s)
{
    SetStatus(string_id::kStatusIdReceived);
    keyboardId = portHandler.KeyboardId();
    const int hardware = (*keyboardId)[bootloader::kHardwareVersionIndex];
    keyboardHardware = hardware;
    window.KeyboardIdentified(*keyboardId);
    if (identifyOnly) {
        SetMachineState(bpStateGOOFFLINE);
        PostStep();
        return;
    }
    if (machine == FileKind::S20) {
        // The image's "#hardware" line decides for an .s20 image.
        directiveParser.keyboardHardware = hardware;
    } else if (hardware != 0 && hardware != 1) {
        sessionMessage = Message<string_id::kHardwareUnsupported>(fileName, "0, 1", hardware);
        ErrorEnd(machine, s);
        return;
    }
    if (!ImagePassesFor(machine, hardware)) {
        ErrorEnd(machine, s);
        return;
    }
    SetMachineState(bpStateREADYNEXTRECORD);
    PostStep();
}

// The whole image is read for this keyboard before its first record is sent,
// silently: a faulty line then ends the download while the keyboard has had
// only PING and read-ID, with the message the transfer would give there.
bool DownloadSession::ImagePassesFor(FileKind machine, int hardware)
{
    MemoryByteSource source(snapshot->bytes, snapshot->readFailed);
    ImageCursor cursor{&source, image.fileLength, 0, 0, fileName};
    const ScanPass pass = machine == FileKind::S19 ? ScanS19(cursor, hardware) : ScanS20(cursor, hardware);
    if (!pass.passes) {
        sessionMessage = pass.message;
    }
    return pass.passes;
}

void DownloadSession::DoReadNextRecord(FileKind machine, ProtocolState s)
{
    const NextLine line = machine == FileKind::S19
                              ? NextS19Line(image, record, sessionMessage)
                              : NextS20Line(image, record, directiveParser, sessionMessage);
    switch (line.outcome) {
    case LineOutcome::EndOfImage:
        SetMachineState(bpStateGOOFFLINE);
        PostStep();
        return;
    case LineOutcome::Failed:
        ErrorEnd(machine, s);
        return;
    case LineOutcome::Consumed:
    case LineOutcome::Dropped:
        PostStep();
        return;
    case LineOutcome::Record:
        SetMachineState(SendStateOf(line.kind));
        PostStep();
        return;
    }
}

void DownloadSession::DoSendRecord(FileKind machine, ProtocolState s)
{
    bool sent = false;
    if (s == bpStateSEND_C1) {
        SetStatus(string_id::kStatusFlashingSector);
        sent = portHandler.SendFlashSector(static_cast<std::uint8_t>(record.sectorNumber));
    } else if (s == bpStateSEND_S2) {
        // Counts across C1 and S8 records: the first block of a download is 1.
        ++blockCount;
        SetStatusNumber<string_id::kStatusWritingBlock>(blockCount);
        sent = portHandler.SendWriteBlock(record.blockAddress, record.recordBuffer.data() + record.recordData,
                                          record.recordLength);
        if (sent) {
            dataBytesSent += static_cast<std::uint64_t>(record.recordLength);
        }
    } else {
        SetStatus(string_id::kStatusTableFinished);
        sent = portHandler.SendTerminate();
    }
    if (sent) {
        UpdateProgress();
    }
    FinishSend(sent, machine, s);
}

// The reply stopwatch restarts right after every command sent.
void DownloadSession::FinishSend(bool sent, FileKind machine, ProtocolState s)
{
    replyStopwatch.Restart();
    if (!sent) {
        ErrorEnd(machine, s);
    }
}

void DownloadSession::DoReceiveOk(FileKind machine, ProtocolState s)
{
    if (!IsRecordCommand(machineState)) {
        // An "OK" that acknowledges no command of this machine.
        SetMachineState(bpStateER_INTERNAL);
        ErrorEnd(machine, s);
        return;
    }
    if (machineState == bpStateSEND_C1) {
        SetStatus(string_id::kStatusSectorFlashed);
    }
    SetMachineState(bpStateREADYNEXTRECORD);
    PostStep();
}

void DownloadSession::DoGoOffline(FileKind machine, ProtocolState s)
{
    if (machine == FileKind::S20 && !cancelRequested && directiveParser.insideIf) {
        directiveParser.ReportOpenIf();
        sessionMessage = directiveParser.message;
        ErrorEnd(machine, s);
        return;
    }
    const bool portClosed = portHandler.ClosePort();
    if (portClosed) {
        portOpen = false;
    }
    CloseImage();
    if (portClosed) {
        ReturnToIdle();
    } else {
        ErrorEnd(machine, s);
    }
}

} // namespace tavex
