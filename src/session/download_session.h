#pragma once

// One download from the Download click to its end, and the machinery around
// it for the life of the main window: the step message, the watchdog, the
// status line, the progress bar and the ways a session ends.

#include "image/directive_parser.h"
#include "image/image_check.h"
#include "image/image_cursor.h"
#include "image/image_snapshot.h"
#include "image/memory_byte_source.h"
#include "protocol/com_port_event_handler.h"
#include "protocol/protocol_state.h"
#include "serial/ccomport.h"
#include "image/image_file_checks.h"
#include "session/internal_error_code.h"
#include "session/session_host.h"
#include "session/stopwatch.h"

#include <memory>
#include <optional>
#include <string>

namespace tavex {

inline constexpr std::uint32_t kStepMessage = 0x401;  // WM_USER+1
inline constexpr unsigned kWatchdogTimerId = 1;
inline constexpr unsigned kWatchdogPeriodMs = 1000;
inline constexpr std::uint32_t kReplyLimitMs = 6000;
inline constexpr unsigned kPingPauseMs = 800;
inline constexpr unsigned kTerminatePauseMs = 500;

namespace test {
struct SessionInspector;  // what the tests look at inside a session
}

class DownloadSession : private INotifyWindow {
public:
    // ntPlatform: whether writes go without RTS framing (true off Windows).
    DownloadSession(ISessionHost& host, ISessionWindow& window, ICommControlHost& controls, IImageFiles& files,
                    bool ntPlatform = true);

    // Window messages.
    void OnInitSession();          // the window's initialisation
    void OnDownload();             // the Download button
    void OnStep();                 // the step message
    void OnTimer(unsigned timerId);
    void OnOK();                   // button 1 or Enter: Close or Cancel
    void EndSession(int endCode);  // closes the window

    bool IsClosed() const { return closed; }
    ProtocolState State() const { return portHandler.GetState(); }

    // What the last download did, for a report of it once it has ended.
    // Cancelled: the operator cancelled it (or closed the window) while it
    // ran, whatever the keyboard had received by then.
    bool WasCancelled() const { return cancelled; }
    // The system's reason behind the end: a failure's, or what a cancelled
    // download met on its way off-line (a device lost).
    const SystemReason& EndDetail() const { return sessionDetail; }
    // The keyboard's hardware version, once its ID has been accepted.
    std::optional<int> KeyboardHardware() const { return keyboardHardware; }
    // The keyboard's greeting and identity only, written to nothing.
    void OnIdentify();
    // The keyboard answered PING with the bootloader's identification.
    bool PingAnswered() const { return pingAnswered; }

    // A station that sends one approved image only: a download of any other
    // is refused before the port is opened. Lower-case hexadecimal; empty
    // (the default) lets every image through.
    void ApproveOnlyImage(std::string sha256) { approvedSha256 = std::move(sha256); }
    // The last download was refused for an image other than the approved one.
    bool RefusedUnapprovedImage() const { return refusedUnapproved; }

    // The keyboard's identity record, once accepted: which unit got the image.
    const std::optional<KeyboardIdRecord>& KeyboardId() const { return keyboardId; }
    std::uint64_t DataBytesSent() const { return dataBytesSent; }
    int BlockCount() const { return blockCount; }
    // The SHA-256 of the image as the download read it, in hexadecimal;
    // empty when no image was read.
    const std::string& ImageSha256() const { return imageSha256; }

    // Browse is refused while the port is open; what it chose becomes the
    // session's file name.
    bool PortIsOpen() const { return portOpen; }
    void ChooseFile(std::string name) { fileName = std::move(name); }

private:
    friend struct test::SessionInspector;

    // Session data. Its members keep the names the design gives them
    // (fileName, portOpen, commControl, ...), without the trailing underscore
    // of the other classes' members, as the transfer machines read them the
    // way the design states them; the members added below for the host, the
    // window and the report of a download follow the same style, so that
    // one class has one.
    std::string fileName;
    std::string statusText;
    std::string buttonText;
    std::string sessionMessage;
    SystemReason sessionDetail;  // the system's reason behind sessionMessage, if any
    bool initialized = false;
    // The operator cancelled the running download: from then on every step
    // takes the machine off-line, until the download has ended.
    bool cancelRequested = false;
    PortSettings portSettings;
    CComPort commControl;
    ComPortEventHandler portHandler;
    ProtocolState machineState = bpStateNONE;
    unsigned timerId = 0;
    CStopwatch replyStopwatch;
    std::unique_ptr<IByteSource> imageFile;
    ImageCursor image;  // fileLength, bytesRead, lineNumber and the quoted file name
    bool portOpen = false;
    int blockCount = 0;
    bool baudRetried = false;
    RecordFields record;
    CDirectiveParser directiveParser;

    void PostMessage(std::uint32_t message) override;

    // Status line and progress.
    void SetStatus(int stringId);
    template <int Id>
    void SetStatusNumber(int number);
    void ShowStatus(int stringId);  // without the PING step's suffix and pause
    void UpdateProgress();

    // Closing sequences.
    void ReturnToIdle();
    void ErrorEnd(FileKind machine, ProtocolState stepState);
    void CloseImage();
    void BeginRun(bool identifying);
    void GoOnlineFirst();
    void HoldSnapshot(std::uint64_t fileLength, const std::optional<FileStamp>& stamp);
    bool SnapshotHoldsNoFirmware(FileKind kind) const;
    bool ImagePassesFor(FileKind machine, int hardware);
    void SetMachineState(ProtocolState state);
    void PostStep() { host.PostStepMessage(); }
    bool ConfigurePort();
    void GoOnlineAt(std::int32_t baudIndex);
    void FallBackTo57600();

    // The transfer machines.
    void RunS19Step();
    void RunS20Step();
    void RunStep(FileKind machine);
    void CancelCheck();
    void DoGoOnline(FileKind machine, ProtocolState s);
    void DoReceiveKeyboardId(FileKind machine, ProtocolState s);
    void DoReadNextRecord(FileKind machine, ProtocolState s);
    void DoSendRecord(FileKind machine, ProtocolState s);
    void DoReceiveOk(FileKind machine, ProtocolState s);
    void DoGoOffline(FileKind machine, ProtocolState s);
    void FinishSend(bool sent, FileKind machine, ProtocolState s);

    // The session's surroundings and what a report of it needs.
    ISessionHost& host;
    ISessionWindow& window;
    IImageFiles& files;
    bool closed = false;
    bool cancelled = false;
    std::optional<int> keyboardHardware;
    std::optional<KeyboardIdRecord> keyboardId;
    bool identifyOnly = false;
    bool pingAnswered = false;
    std::uint64_t dataBytesSent = 0;
    std::string imageSha256;
    std::string approvedSha256;
    bool refusedUnapproved = false;
    // The transfer reads the snapshot; imageFile stays open and locked.
    std::shared_ptr<const ImageSnapshot> snapshot;
    std::unique_ptr<MemoryByteSource> snapshotSource;
};

} // namespace tavex
