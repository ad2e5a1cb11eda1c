// Whole downloads against the in-process keyboard, on a virtual clock.

#include "image/sha256.h"
#include "support/image_text.h"
#include "support/session_bench.h"
#include "support/session_inspector.h"

#include <gtest/gtest.h>

namespace tavex {
namespace {

using Inspect = test::SessionInspector;

using Bytes = std::vector<std::uint8_t>;
using test::Lines;
using test::SessionBench;

// A three-record .s19 image: one flash-sector, one write-block and the end-of-table. The download
// below sends it as five frames: the PING and read-ID that open every session (as the Identify
// test checks) come first, then one frame per record, in file order.
const std::string kThreeLines = Lines({"C104000003F8", "S205012345AAE7", "S804FFFFFFFE"});

// A download with no fault runs from the greeting to the end-of-table and returns to idle without
// a message box. Every trace the host keeps is checked in full, so any extra status line, pause or
// frame fails the test.
TEST(Download, SendsTheThreeLineImageAndReturnsSilentlyToIdle)
{
    SessionBench bench;
    bench.files.Add("image.s19", kThreeLines);
    bench.Open();
    // ASSERT rather than EXPECT: if the bench's download does not run to its end, every check
    // below would be reading a half-run session.
    ASSERT_TRUE(bench.Download("image.s19"));

    // The exact bytes of each frame, in sending order. Two greeting frames come first, then one
    // frame for each of the three image lines.
    EXPECT_EQ(bench.control().frames,
              (std::vector<Bytes>{{0x43, 0x30, 0x01, 0xFE},
                                  {0x54, 0x37, 0x01, 0xFE},
                                  {0x43, 0x31, 0x04, 0xCA, 0xC5, 0x03, 0x69},
                                  {0x53, 0x32, 0x05, 0x01, 0x23, 0x45, 0xAA, 0xE7},
                                  {0x53, 0x38, 0x04, 0xFF, 0xFF, 0xFF, 0xFE}}));
    // "Writing Block: 1" appears once because the image holds one write-block record. "OFF-LINE"
    // is the last line whether the download ends well or not, as the failure cases below also
    // require.
    EXPECT_EQ(bench.host.statusLines,
              (std::vector<std::string>{"Establishing Communications...", "Sending PING...  at 19200 Baudrate ",
                                        "Received PONG", "Reading Keyboard ID", "Keyboard ID Received",
                                        "Flashing Sector...", "Sector Flashed", "Writing Block: 1",
                                        "Finished current language table...", "OFF-LINE"}));
    // Progress rises to 100 as the records go out and then drops to 0 when the session goes
    // off-line. The failure cases check the same final 0.
    EXPECT_EQ(bench.host.progress, (std::vector<int>{31, 68, 100, 0}));
    EXPECT_TRUE(bench.host.messages.empty()) << bench.host.messages.front();
    // One 800 ms pause on a clean run. A cancel instead pauses 500 ms before its end-of-table, as
    // the Cancel tests check.
    EXPECT_EQ(bench.host.pausesMs, std::vector<std::uint64_t>{800});
    // The button reads "Cancel" while the transfer runs and "Close" after it. The input controls
    // are disabled for the transfer and enabled again, each switched exactly once.
    EXPECT_EQ(bench.host.buttonTexts, (std::vector<std::string>{"Cancel", "Close"}));
    EXPECT_EQ(bench.host.inputControlsEnabled, (std::vector<bool>{false, true}));
    // After the end, the port is closed, the image file is let go and the machine is back in
    // bpStateNONE. Together these make the session ready for the next download.
    EXPECT_FALSE(Inspect::PortOpen(bench.session));
    EXPECT_EQ(Inspect::ImageFile(bench.session), nullptr);
    EXPECT_EQ(Inspect::MachineState(bench.session), bpStateNONE);
    // The keyboard model counts what reached its flash: one block, for the single write-block
    // record.
    EXPECT_EQ(bench.keyboard.Flash().BlocksWritten(), 1U);
}

} // namespace
} // namespace tavex

namespace tavex {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::Lines;
using test::SessionBench;

// Builds a keyboard whose replies carry one injected fault, at hardware version 1 unless another
// is given. The parsed result's fault is dereferenced as it stands, so each fault text passed here
// has to parse.
KeyboardConfig WithFault(const std::string& fault, std::uint8_t hardware = 1)
{
    KeyboardConfig config;
    config.hardwareVersion = hardware;
    config.faults.Add(*ParseFault(fault).fault);
    return config;
}

// A flash-sector record, two write-blocks and an end-of-table. A clean download of it therefore
// writes 2 blocks, as the Watchdog and ApprovedImage tests expect.
const std::string kSmallImage =
    Lines({test::FlashSectorLine(1), test::WriteBlockLine(0x100, {1, 2}), test::WriteBlockLine(0x110, {3, 4}),
           test::EndOfTableLine()});

// One way a download can fail. framesSent counts every frame the session sent before stopping, the
// two greeting frames included.
struct FailureCase {
    const char* name;
    KeyboardConfig keyboard;
    std::string message;
    std::size_t framesSent;
};

class DownloadFailure : public testing::TestWithParam<FailureCase> {};

// Every failure, whatever its reply, ends the same way: exactly one message, then off-line with
// progress 0, the controls enabled again, "Close" on the button, the port closed and the image
// released.
TEST_P(DownloadFailure, EndsWithOneMessageAndReturnsToIdle)
{
    const FailureCase& c = GetParam();
    SessionBench bench(c.keyboard);
    bench.files.Add("image.s19", kSmallImage);
    bench.Open();
    ASSERT_TRUE(bench.Download("image.s19"));
    EXPECT_EQ(bench.host.messages, std::vector<std::string>{c.message});
    EXPECT_EQ(bench.control().frames.size(), c.framesSent);
    EXPECT_EQ(bench.host.statusLines.back(), "OFF-LINE");
    EXPECT_EQ(bench.host.progress.back(), 0);
    EXPECT_EQ(bench.host.inputControlsEnabled.back(), true);
    EXPECT_EQ(bench.host.buttonTexts.back(), "Close");
    EXPECT_FALSE(bench.control().GetPortOpen());
    EXPECT_EQ(Inspect::ImageFile(bench.session), nullptr);
}

// The frame counts follow where each fault strikes. A fault on the flash sector stops after 3
// frames (PING, read-ID, flash sector), and one on the first write-block after 4. "S2#2" stops
// after 5, so it hits the second write-block. A late end-of-table reply stops after all 6 frames.
// Hardware version 2 is refused after the 2 greeting frames, before any record is sent.
INSTANTIATE_TEST_SUITE_P(
    Replies, DownloadFailure,
    testing::Values(
        FailureCase{"CommunicationError", WithFault("S2:ce"), "A communication error occurred.", 4},
        FailureCase{"CommandError", WithFault("C1:fe"), "A command error occurred.", 3},
        FailureCase{"UnexpectedReply", WithFault("S2#2:bytes=4F4F"),
                    "An internal error occured (code = FSM_s19-28).", 5},
        FailureCase{"LateRecordReply", WithFault("S8:late=7000"), "Error: The transfer has timed-out.", 6},
        FailureCase{"SilentAfterARecord", WithFault("S2:silent"), "Error: The transfer has timed-out.", 4},
        FailureCase{"CommandErrorGivenAsBytes", WithFault("S2:bytes=4645", 1), "A command error occurred.",
                    4},
        FailureCase{"HardwareTwoForAnS19Image", WithFault("99:silent", 2),
                    "Error: The file \"image.s19\" does not support this version of the keyboard hardware.\n\n"
                    "File supports hardware version(s):\t0, 1\nCurrent keyboard hardware version:\t2",
                    2}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

// This keyboard answers only at 57600 baud. The first PING goes at 19200, the retry at 57600, and
// the download then finishes there. The retried speed is not kept: the next download starts again
// at 19200.
TEST(Watchdog, RetriesPingOnceAt57600AndTheNextDownloadStartsAt19200)
{
    KeyboardConfig config;
    config.onlyBaud = 57600;
    SessionBench bench(config);
    bench.files.Add("image.s19", kSmallImage);
    bench.Open();
    ASSERT_TRUE(bench.Download("image.s19"));
    EXPECT_TRUE(bench.host.messages.empty());
    EXPECT_EQ(bench.control().frameBauds.front(), 19200U);
    EXPECT_EQ(bench.control().frameBauds.back(), 57600U);
    // The status text must match exactly, spacing included. It differs from the 19200 line by its
    // extra space before the number.
    const auto ping57600 = std::find(bench.host.statusLines.begin(), bench.host.statusLines.end(),
                                     "Sending PING...  at  57600 Baudrate ");
    EXPECT_NE(ping57600, bench.host.statusLines.end());
    // Both write-blocks of kSmallImage reach flash at the retried speed.
    EXPECT_EQ(bench.keyboard.Flash().BlocksWritten(), 2U);

    bench.control().frameBauds.clear();
    // Only the first frame's speed matters here, so the result of this second download is not
    // checked.
    bench.Download("image.s19");
    EXPECT_EQ(bench.control().frameBauds.front(), 19200U);
}

// This keyboard never answers PING. The session waits out one time-out at each speed before giving
// up, which takes 13 to 15 seconds of the bench's virtual clock.
TEST(Watchdog, GivesUpOnASilentKeyboardAfterTwoTimeOuts)
{
    SessionBench bench(WithFault("C0:silent"));
    bench.files.Add("image.s19", kSmallImage);
    bench.Open();
    const std::uint64_t start = bench.loop.NowMicros();
    bench.host.fileField = "image.s19";
    bench.session.OnDownload();
    // The 60-second deadline only bounds the wait. RunUntil returns true once a message has
    // appeared before that deadline.
    ASSERT_TRUE(bench.loop.RunUntil([&] { return !bench.host.messages.empty(); }, start + 60'000'000));
    // The integer division truncates, so the time taken is compared in whole seconds.
    const std::uint64_t seconds = (bench.loop.NowMicros() - start) / 1'000'000;
    EXPECT_GE(seconds, 13U);
    EXPECT_LE(seconds, 15U);
    // rfind with position 0 matches only at the start, so this checks that the message begins with
    // the given text.
    EXPECT_EQ(bench.host.messages.front().rfind("Error: Communication could not be established.\n\n", 0), 0U);
    EXPECT_EQ(bench.control().frames.size(), 2U);  // one PING at each speed
    bench.RunToIdle();
    EXPECT_EQ(bench.session.State(), bpStateNONE);
    // The speed retry is reset once the session is idle, so a later download starts its greeting
    // afresh.
    EXPECT_EQ(Inspect::BaudRetried(bench.session), 0);
}

// A keyboard that answers PING but never sends its ID gets the whole greeting twice, PING and
// read-ID each time, before this message.
TEST(Watchdog, ReportsAKeyboardThatSendsNoId)
{
    SessionBench bench(WithFault("T7:silent"));
    bench.files.Add("image.s19", kSmallImage);
    bench.Open();
    bench.Download("image.s19");
    EXPECT_EQ(bench.host.messages, std::vector<std::string>{"Error: The keyboard failed to return its ID."});
    EXPECT_EQ(bench.control().frames.size(), 4U);  // PING and read-ID, twice
}

// The machine is forced into a state that the s19 download never enters. Its next step reports the
// internal-error code that is checked below.
TEST(Watchdog, ReportsAStateNoMachineUses)
{
    SessionBench bench;
    bench.files.Add("image.s19", kSmallImage);
    bench.Open();
    bench.StartUntil("image.s19", bpStateSENT_S2);
    Inspect::SetProtocolState(bench.session, bpStateSEND_CA);
    bench.RunToIdle();
    EXPECT_EQ(bench.host.messages, std::vector<std::string>{"An internal error occured (code = FSM_s19-34-1)."});
}

// A cancel while PING is unanswered takes the session off-line inside OnOK, before the loop runs
// again. The status line is therefore checked before RunToIdle.
TEST(Cancel, WhileWaitingForThePongGoesOfflineAtOnceWithoutAMessage)
{
    SessionBench bench(WithFault("C0:silent"));
    bench.files.Add("image.s19", kSmallImage);
    bench.Open();
    bench.StartUntil("image.s19", bpStateSENT_C0);
    bench.session.OnOK();
    EXPECT_EQ(bench.host.statusLines.back(), "OFF-LINE");
    bench.RunToIdle();
    EXPECT_TRUE(bench.host.messages.empty());
    // Only the single PING was sent: at this stage a cancel sends no end-of-table.
    EXPECT_EQ(bench.control().frames.size(), 1U);  // no end-of-table
    EXPECT_FALSE(bench.control().GetPortOpen());
}

// One phase in which the operator cancels. cancelIn is the state that StartUntil runs to, and
// image is the file downloaded.
struct CancelCase {
    const char* name;
    ProtocolState cancelIn;
    const char* image;
};

class Cancel : public testing::TestWithParam<CancelCase> {};

// The .s20 form of kSmallImage: schema and hardware directives, then a flash sector, two
// write-blocks and the end-of-table.
const std::string kSmallS20Image = Lines({"#schema 1", "#hardware 1", test::FlashSectorLine(1),
                                          test::WriteBlockLine(0x100, {1}), test::WriteBlockLine(0x110, {2}),
                                          test::EndOfTableLine()});

// The cancel's end-of-table goes out while the step for an "OK" that just
// came in is still queued: that step finds the state the cancel left.
TEST(Cancel, BetweenAnOkAndItsStepGoesOfflineWithoutAnInternalError)
{
    // The same race is run for both image formats, because each has its own machine.
    for (const char* name : {"image.s19", "image.s20"}) {
        SCOPED_TRACE(name);
        SessionBench bench;
        bench.files.Add("image.s19", kSmallImage);
        bench.files.Add("image.s20", kSmallS20Image);
        bench.Open();
        ASSERT_TRUE(bench.StartUntil(name, bpStateSENT_S2));
        // bpStateRECEIVE_OK is the state in which the "OK" has come in but its step is still
        // waiting for a turn of the loop. The cancel is made exactly in that window.
        ASSERT_TRUE(bench.loop.RunUntil([&] { return bench.session.State() == bpStateRECEIVE_OK; },
                                        bench.loop.NowMicros() + 10'000'000));
        bench.session.OnOK();
        // The cancel sends its end-of-table at once, so the session is already waiting on that
        // frame's reply when OnOK returns.
        EXPECT_EQ(bench.session.State(), bpStateSENT_S8);
        ASSERT_TRUE(bench.RunToIdle());
        EXPECT_TRUE(bench.host.messages.empty()) << bench.host.messages.front();
        EXPECT_EQ(bench.host.statusLines.back(), "OFF-LINE");
        EXPECT_FALSE(bench.control().GetPortOpen());
        EXPECT_TRUE(bench.session.WasCancelled());
    }
}

// A cancel while a record's reply is awaited pauses 500 ms, sends the end-of-table and then stops
// at the next step, sending nothing after it.
TEST_P(Cancel, SendsTheEndOfTableAfterAPauseAndStopsAtTheNextStep)
{
    const CancelCase& c = GetParam();
    SessionBench bench;
    // The cancel comes while the "#if-hardware" block is still open.
    const std::string s20 = Lines({"#schema 1", "#hardware 1", "#if-hardware 1", test::FlashSectorLine(1),
                                   test::WriteBlockLine(0x100, {1}), test::WriteBlockLine(0x110, {2}), "#endif"});
    bench.files.Add("image.s19", kSmallImage);
    bench.files.Add("image.s20", s20);
    bench.Open();
    ASSERT_TRUE(bench.StartUntil(c.image, c.cancelIn));
    // The frames sent before the cancel, so that exactly one more frame can be checked for.
    const std::size_t framesBefore = bench.control().frames.size();
    bench.session.OnOK();
    EXPECT_EQ(bench.host.pausesMs.back(), 500U);
    EXPECT_EQ(bench.control().frames.back(), (Bytes{0x53, 0x38, 0x04, 0xFF, 0xFF, 0xFF, 0xFE}));
    bench.RunToIdle();
    EXPECT_TRUE(bench.host.messages.empty()) << bench.host.messages.front();
    // The end-of-table is the only frame the cancel adds.
    EXPECT_EQ(bench.control().frames.size(), framesBefore + 1);
    EXPECT_EQ(bench.host.statusLines.back(), "OFF-LINE");
    EXPECT_FALSE(bench.control().GetPortOpen());
}

// The phases cover an s19 cancel after a write-block and after the flash sector, and an s20 cancel
// inside an open #if-hardware block.
INSTANTIATE_TEST_SUITE_P(
    Phases, Cancel,
    testing::Values(CancelCase{"WhileAWriteBlockIsAnswered", bpStateSENT_S2, "image.s19"},
                    CancelCase{"WhileTheFlashSectorIsAnswered", bpStateSENT_C1, "image.s19"},
                    CancelCase{"InsideAnOpenIfBlockOfAnS20Image", bpStateSENT_S2, "image.s20"}),
    [](const testing::TestParamInfo<CancelCase>& info) { return info.param.name; });

// Whatever reply is late when the operator cancels, the download ends as
// the cancel it is: the reply may come before the watchdog's limit, after
// it, never, or together with the end-of-table's own "OK"; the machine may
// meet a time-out, an "OK" that answers no record, or a stray identity on
// its way off-line. Nothing follows the cancel's end-of-table, not even the
// retry at 57600 baud; a cancel while PING is unanswered sends none.
struct LateCancel {
    const char* name;
    const char* fault;
    ProtocolState cancelIn;
};

class CancelWhileAReplyIsLate : public testing::TestWithParam<LateCancel> {};

// For each image format, the download must end as a cancel with no message and no error category,
// whatever the late reply does after the cancel.
TEST_P(CancelWhileAReplyIsLate, EndsAsACancelOnBothMachines)
{
    const LateCancel& c = GetParam();
    for (const char* image : {"image.s19", "image.s20"}) {
        SCOPED_TRACE(image);
        SessionBench bench(WithFault(c.fault));
        bench.files.Add("image.s19", kSmallImage);
        bench.files.Add("image.s20", kSmallS20Image);
        bench.Open();
        ASSERT_TRUE(bench.StartUntil(image, c.cancelIn));
        const std::size_t framesBefore = bench.control().frames.size();
        bench.session.OnOK();
        ASSERT_TRUE(bench.RunToIdle());
        EXPECT_TRUE(bench.session.WasCancelled());
        EXPECT_TRUE(bench.host.messages.empty()) << bench.host.messages.front();
        EXPECT_EQ(bench.host.statusLines.back(), "OFF-LINE");
        EXPECT_FALSE(bench.control().GetPortOpen());
        EXPECT_EQ(bench.session.EndDetail().category, ErrorCategory::kNone);
        const std::vector<Bytes>& frames = bench.control().frames;
        // A cancel while PING is unanswered adds no frame. Every other phase adds only the
        // end-of-table.
        if (c.cancelIn == bpStateSENT_C0) {
            EXPECT_EQ(frames.size(), framesBefore);
        } else {
            ASSERT_EQ(frames.size(), framesBefore + 1);
            EXPECT_EQ(frames.back(), (Bytes{0x53, 0x38, 0x04, 0xFF, 0xFF, 0xFF, 0xFE}));
        }
    }
}

// Each case puts its fault on the record whose reply is awaited in the state where the cancel
// comes. "late=3000" and "late=7000" fall on either side of the watchdog's limit, and "silent"
// never answers.
INSTANTIATE_TEST_SUITE_P(
    States, CancelWhileAReplyIsLate,
    testing::Values(LateCancel{"Pong", "C0:late=3000", bpStateSENT_C0},
                    LateCancel{"KeyboardId", "T7:late=3000", bpStateSENT_T7},
                    LateCancel{"KeyboardIdPastTheLimit", "T7:late=7000", bpStateSENT_T7},
                    LateCancel{"KeyboardIdNever", "T7:silent", bpStateSENT_T7},
                    LateCancel{"FlashSector", "C1:late=3000", bpStateSENT_C1},
                    LateCancel{"FlashSectorNever", "C1:silent", bpStateSENT_C1},
                    LateCancel{"WriteBlock", "S2:late=3000", bpStateSENT_S2},
                    LateCancel{"WriteBlockPastTheLimit", "S2:late=7000", bpStateSENT_S2},
                    LateCancel{"EndOfTable", "S8:late=3000", bpStateSENT_S8},
                    LateCancel{"EndOfTableNever", "S8:silent", bpStateSENT_S8}),
    [](const testing::TestParamInfo<LateCancel>& info) { return info.param.name; });

// The download is cancelled before its port is opened: nothing is sent.
TEST(Cancel, FindingGoOnlineEndsBeforeThePortOpens)
{
    SessionBench bench;
    bench.files.Add("image.s19", kSmallImage);
    bench.Open();
    bench.host.fileField = "image.s19";
    // OnDownload only moves the machine to GOONLINE and queues its step. The OnOK that follows
    // cancels before that step opens the port.
    bench.session.OnDownload();  // GOONLINE, its step queued
    bench.session.OnOK();
    bench.RunToIdle();
    EXPECT_TRUE(bench.host.messages.empty()) << bench.host.messages.front();
    EXPECT_TRUE(bench.session.WasCancelled());
    EXPECT_EQ(bench.host.statusLines.back(), "OFF-LINE");
    // No frame at all was sent, and the image file has already been let go.
    EXPECT_TRUE(bench.control().frames.empty());
    EXPECT_EQ(Inspect::ImageFile(bench.session), nullptr);
}

// A keyboard lost after the cancel is still a cancel, with the loss as its
// detail.
TEST(Cancel, ADeviceLostAfterTheCancelIsTheCancelsDetail)
{
    // The write-block reply is held back, so the device is lost while the session still waits on
    // that reply after the cancel.
    SessionBench bench(WithFault("S2:late=3000"));
    bench.files.Add("image.s19", kSmallImage);
    bench.Open();
    ASSERT_TRUE(bench.StartUntil("image.s19", bpStateSENT_S2));
    bench.session.OnOK();
    bench.control().LoseDevice();
    ASSERT_TRUE(bench.RunToIdle());
    EXPECT_TRUE(bench.session.WasCancelled());
    EXPECT_TRUE(bench.host.messages.empty()) << bench.host.messages.front();
    // The session stays cancelled and shows no message box, but the loss is kept as the end's
    // category.
    EXPECT_EQ(bench.session.EndDetail().category, ErrorCategory::kLost);
    EXPECT_EQ(bench.host.statusLines.back(), "OFF-LINE");
}

// An .s20 image with one #if-hardware 2 block. Hardware 1 gets the write-blocks at 0x100 and
// 0x300, and hardware 2 gets all four.
TEST(S20Download, SendsOnlyTheRecordsForTheKeyboardsVersion)
{
    const std::string image =
        Lines({"// tables", "#schema 1", "#hardware 1, 2", "", test::WriteBlockLine(0x100, {1}), "#if-hardware 2",
               test::WriteBlockLine(0x200, {2}), test::WriteBlockLine(0x210, {3}), "#endif",
               test::WriteBlockLine(0x300, {4}), test::EndOfTableLine()});
    for (const std::uint8_t hardware : {std::uint8_t{1}, std::uint8_t{2}}) {
        KeyboardConfig config;
        config.hardwareVersion = hardware;
        SessionBench bench(config);
        bench.files.Add("Tables.S20", image);
        bench.Open();
        ASSERT_TRUE(bench.Download("Tables.S20"));
        EXPECT_TRUE(bench.host.messages.empty()) << bench.host.messages.front();
        // Hardware 1 gets 2 blocks and hardware 2 gets 4. The comment line, the blank line and the
        // directives are not counted as records.
        const std::size_t blocks = hardware == 1 ? 2 : 4;
        EXPECT_EQ(bench.keyboard.Flash().BlocksWritten(), blocks);
        // Frames are PING, read-ID, one per block sent and the end-of-table. This image has no
        // flash-sector record, so hardware 1 makes 5 frames and hardware 2 makes 7.
        EXPECT_EQ(bench.control().frames.size(), 2 + blocks + 1);
        EXPECT_NE(std::find(bench.host.statusLines.begin(), bench.host.statusLines.end(),
                            "Writing Block: " + std::to_string(blocks)),
                  bench.host.statusLines.end());
        EXPECT_EQ(bench.host.progress.back(), 0);
        // The last progress value is the off-line reset to 0. The one before it shows that the
        // transfer reached 100.
        EXPECT_EQ(bench.host.progress[bench.host.progress.size() - 2], 100);
    }
}

// Each image fault ends the download with its own message. All of them are found after the
// greeting, so each case stops at 2 frames.
TEST(S20Download, StopsAtTheFaultsOfTheImageWithTheirMessages)
{
    struct Case {
        std::string image;
        std::uint8_t hardware;
        std::string message;
        std::size_t framesSent;
    };
    const std::string block = test::WriteBlockLine(0x100, {1});
    for (const Case& c : {
             // Hardware 3 is not in the image's "#hardware 1, 2" list, so the message names both
             // the supported versions and the keyboard's.
             Case{Lines({"#schema 1", "#hardware 1, 2", block, test::EndOfTableLine()}), 3,
                  "Error: The file \"t.s20\" does not support this version of the keyboard hardware.\n\n"
                  "File supports hardware version(s):\t1, 2\nCurrent keyboard hardware version:\t3",
                  2},
             // Found before the first record is sent: the keyboard has had PING and read-ID only.
             Case{Lines({"#schema 1", "#hardware 1", "#if-hardware 1", block}), 1,
                  "Error: '#if-hardware' directive on line: 3 has no matching '#endif'.", 2},
             Case{Lines({"#schema 1", "#hardware 1", "", "", "S2"}), 1,
                  "Error: Bad length descriptor 13:10 on line 5 of \"t.s20\".", 2},
             Case{Lines({"#schema 1", block}), 1, "Error: Command issued before '#hardware' defined on line: 2.", 2},
         }) {
        // Each case gets a fresh bench so that no state carries over from the case before.
        KeyboardConfig config;
        config.hardwareVersion = c.hardware;
        SessionBench bench(config);
        bench.files.Add("t.s20", c.image);
        bench.Open();
        ASSERT_TRUE(bench.Download("t.s20"));
        EXPECT_EQ(bench.host.messages, std::vector<std::string>{c.message});
        EXPECT_EQ(bench.control().frames.size(), c.framesSent);
    }
}

// An image that holds no firmware would be a good download that wrote
// nothing (a truncated or emptied copy on a production line): it is refused
// before any frame, with the port never opened. An .s20 image whose records
// are all for another keyboard keeps its end-of-table download, and a fault
// keeps its own message.
TEST(NoFirmware, AnImageWithoutARecordToWriteIsRefusedBeforeAnyFrame)
{
    // Empty, end-only and directive-only images are refused before the port opens, with 0 frames.
    // An .s20 image whose one block is for hardware 2 still sends PING, read-ID and its
    // end-of-table on hardware 1, so 3 frames. An unknown record is a parse fault found after the
    // greeting, so 2 frames and the fault's own message instead of the no-firmware one.
    struct Case {
        const char* what;
        const char* name;
        std::string image;
        std::string message;  // empty: the download runs to its end
        std::size_t framesSent;
    };
    const std::string block = test::WriteBlockLine(0x100, {1});
    const std::string noFirmware = "\" holds no firmware: no flash-sector or write-block record.";
    for (const Case& c : {
             Case{"an empty .s19", "e.s19", "", "Error: \"e.s19" + noFirmware, 0},
             Case{"an end-of-table alone", "e.s19", Lines({test::EndOfTableLine()}), "Error: \"e.s19" + noFirmware, 0},
             Case{"directives alone", "e.s20", Lines({"#schema 1", "#hardware 1"}), "Error: \"e.s20" + noFirmware, 0},
             Case{"directives and an end", "e.s20", Lines({"#schema 1", "#hardware 1", test::EndOfTableLine()}),
                  "Error: \"e.s20" + noFirmware, 0},
             Case{"records for another keyboard", "e.s20",
                  Lines({"#schema 1", "#hardware 1, 2", "#if-hardware 2", block, "#endif", test::EndOfTableLine()}), "",
                  3},
             Case{"a fault first", "e.s19", Lines({"S9"}), "Error: Unrecognized command \"S9\" on line 1 of \"e.s19\".",
                  2},
         }) {
        SCOPED_TRACE(c.what);
        KeyboardConfig config;
        config.hardwareVersion = 1;
        SessionBench bench(config);
        bench.files.Add(c.name, c.image);
        bench.Open();
        ASSERT_TRUE(bench.Download(c.name));
        // An empty expected message stands for a download that ends without any message box.
        EXPECT_EQ(bench.host.messages, c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
        EXPECT_EQ(bench.control().frames.size(), c.framesSent);
    }
}

// `identify`: PING (at 57600 too) and read-ID, then off-line; no frame that
// writes, an end-of-table included, whether the identity came, the keyboard
// was silent or the operator cancelled while it was awaited.
TEST(Identify, GreetsReadsTheIdentityAndSendsNothingThatWrites)
{
    // Identify greets the keyboard and reads its ID, then goes off-line. framesSent counts
    // greeting frames only, and messages counts the message boxes shown.
    struct Case {
        const char* what;
        KeyboardConfig config;
        bool cancelAtReadId;
        std::size_t framesSent;
        bool identified;
        std::size_t messages;
    };
    KeyboardConfig only57600;
    only57600.onlyBaud = 57600;
    KeyboardConfig hardware3;
    hardware3.hardwareVersion = 3;  // no .s19 would be sent to it; identify says what it is
    // The case that answers at 57600 sends 3 frames: PING at each speed and one read-ID. A silent
    // keyboard gets a PING at each speed and one message. A cancel at read-ID ends without a
    // message and without an identity.
    for (Case& c : std::vector<Case>{
             {"answers", hardware3, false, 2, true, 0},
             {"answers at 57600", only57600, false, 3, true, 0},
             {"silent", WithFault("C0:silent"), false, 2, false, 1},
             {"cancelled at read-ID", WithFault("T7:late=3000"), true, 2, false, 0},
         }) {
        SCOPED_TRACE(c.what);
        SessionBench bench(c.config);
        bench.Open();
        bench.session.OnIdentify();
        if (c.cancelAtReadId) {
            // The run stops once read-ID is sent, so that the cancel lands while the late ID is
            // still awaited.
            ASSERT_TRUE(bench.loop.RunUntil([&] { return bench.session.State() == bpStateSENT_T7; },
                                            bench.loop.NowMicros() + 10'000'000));
            bench.session.OnOK();
        }
        ASSERT_TRUE(bench.RunToIdle());
        const auto& frames = bench.control().frames;
        EXPECT_EQ(frames.size(), c.framesSent);
        for (const std::vector<std::uint8_t>& frame : frames) {
            // Every frame has to be a PING or a read-ID. Anything else would be a frame that
            // writes to the keyboard.
            EXPECT_TRUE(frame[0] == 'C' ? frame[1] == '0' : frame[0] == 'T') << frame[0] << frame[1];
        }
        EXPECT_EQ(bench.session.KeyboardId().has_value(), c.identified);
        EXPECT_EQ(bench.session.WasCancelled(), c.cancelAtReadId);
        EXPECT_EQ(bench.host.messages.size(), c.messages);
        EXPECT_EQ(bench.keyboard.Flash().BlocksWritten(), 0U);
        if (c.identified) {
            // Byte 6 of the identity returned carries the hardware version, which must match the
            // configured one and the session's KeyboardHardware.
            EXPECT_EQ((*bench.session.KeyboardId())[6], c.config.hardwareVersion);
            EXPECT_EQ(bench.session.KeyboardHardware(), static_cast<int>(c.config.hardwareVersion));
        }
    }
}

// A station pinned to one image refuses any other before the port is opened.
TEST(ApprovedImage, AnyOtherImageIsRefusedBeforeAnyFrame)
{
    // A station pinned to the image's own SHA-256 downloads it. Pinned to any other digest, it
    // refuses the image before the port opens.
    for (const bool approved : {true, false}) {
        SCOPED_TRACE(approved ? "approved" : "another");
        SessionBench bench;
        bench.files.Add("image.s19", kSmallImage);
        // The digest is taken over the exact bytes stored for image.s19, so it matches what the
        // session reads from that file.
        const std::string own = Sha256Hex({reinterpret_cast<const std::uint8_t*>(kSmallImage.data()), kSmallImage.size()});
        // A 64-character hex text that differs from the image's digest.
        const std::string other(64, 'a');
        bench.session.ApproveOnlyImage(approved ? own : other);
        bench.Open();
        ASSERT_TRUE(bench.Download("image.s19"));
        EXPECT_EQ(bench.session.RefusedUnapprovedImage(), !approved);
        if (approved) {
            EXPECT_TRUE(bench.host.messages.empty());
            EXPECT_EQ(bench.keyboard.Flash().BlocksWritten(), 2U);
        } else {
            EXPECT_EQ(bench.host.messages, std::vector<std::string>{"Error: \"image.s19\" is not the approved image: its "
                                                                    "SHA-256 is " + own + ", the approved one's " + other + "."});
            // No frame at all was sent, so the port was not opened for the refused image.
            EXPECT_TRUE(bench.control().frames.empty());
        }
    }
}

// When the port refuses to close after an error, the session stays in its error look: "** Error
// **", the controls disabled, "Cancel" on the button and the port still open, even though the
// machine is idle.
TEST(ErrorEnd, KeepsTheControlsDisabledWhenThePortWillNotClose)
{
    SessionBench bench(WithFault("S2:ce"));
    bench.files.Add("image.s19", kSmallImage);
    bench.Open();
    bench.StartUntil("image.s19", bpStateSENT_S2);
    bench.control().refuseClose = true;
    bench.RunToIdle();
    EXPECT_EQ(bench.host.messages, std::vector<std::string>{"A communication error occurred."});
    EXPECT_EQ(bench.host.statusLines.back(), "** Error **");
    EXPECT_EQ(bench.host.inputControlsEnabled.back(), false);
    EXPECT_EQ(bench.host.buttonTexts.back(), "Cancel");
    EXPECT_TRUE(Inspect::PortOpen(bench.session));
    EXPECT_EQ(bench.session.State(), bpStateNONE);

    // With the port stuck open, OnOK ends the window with code 5005 instead of starting anything.
    bench.session.OnOK();  // button 1 now closes the window
    EXPECT_EQ(bench.host.endCode, 5005);
}

TEST(PortErrors, SelectingAndOpeningThePortHaveTheirMessages)
{
    // A failed select and a failed open each get their own message and category.
    for (const bool failSelect : {true, false}) {
        SessionBench bench;
        bench.files.Add("image.s19", kSmallImage);
        bench.Open();
        // The selection is zero-based: index 15 appears as COM16 in both messages.
        bench.host.comSelection = 15;
        bench.host.fileField = "image.s19";
        bench.session.OnDownload();
        // The refusals are set after OnDownload has queued its step. They take effect when
        // RunToIdle runs that step and it selects and opens the port.
        bench.control().refuseSelect = failSelect;
        bench.control().refuseOpen = !failSelect;
        bench.RunToIdle();
        EXPECT_EQ(bench.host.messages,
                  std::vector<std::string>{failSelect ? "Error: An exception was thrown attempting to select COM16."
                                                      : "Error: COM 16 could not be opened."});
        // A failed select carries no category. A port that will not open is reported as in use.
        EXPECT_EQ(bench.host.categories,
                  std::vector<ErrorCategory>{failSelect ? ErrorCategory::kNone : ErrorCategory::kInUse});
        EXPECT_EQ(bench.host.inputControlsEnabled.back(), true);
    }
}

// The controls raise the DCB line error only for a device gone: the
// message stays the original's, and its reason says the device was lost.
TEST(PortErrors, ALostDeviceEndsTheDownloadWithTheLossAsItsReason)
{
    // A device lost mid-transfer ends with exactly one message, an internal-error code from the
    // s19 machine whose exact number is not checked, and kLost as its category.
    SessionBench bench;
    bench.files.Add("image.s19", kSmallImage);
    bench.Open();
    bench.StartUntil("image.s19", bpStateSENT_S2);
    bench.control().LoseDevice();
    bench.RunToIdle();
    ASSERT_EQ(bench.host.messages.size(), 1U);
    EXPECT_EQ(bench.host.messages[0].rfind("An internal error occured (code = FSM_s19-", 0), 0U) << bench.host.messages[0];
    EXPECT_EQ(bench.host.categories, std::vector<ErrorCategory>{ErrorCategory::kLost});
}

// Each file check fails before a session starts: no frame is sent, the input controls are never
// toggled and the machine stays in bpStateNONE.
TEST(DownloadChecks, RefuseTheFileBeforeAnySessionStarts)
{
    struct Case {
        std::string typed;
        std::string message;
    };
    for (const Case& c : {
             // An empty file field cannot be downloaded.
             Case{"", "Error: A download operation can not be peformed until a valid .s19 or .s20 filename has been "
                      "specified."},
             Case{"Image.S19.bak", "Error: The file \"Image.S19.bak\" does not have an .s19 or .s20 extension."},
             Case{"Missing.S19", "Error: The file \"Missing.S19\" could not be found."},
             Case{"Busy.S19", "An error occurred while trying to open \"busy.s19\".\n\nMake sure this file has not "
                              "been opened by another application."},
         }) {
        SessionBench bench;
        // Only the Busy.S19 case types this name, so the open failure set here affects that case
        // alone.
        bench.files.Fail("Busy.S19", OpenedFile::Status::CannotOpen);
        bench.Open();
        bench.Download(c.typed);
        EXPECT_EQ(bench.host.messages, std::vector<std::string>{c.message});
        EXPECT_TRUE(bench.host.inputControlsEnabled.empty());
        EXPECT_EQ(bench.session.State(), bpStateNONE);
        EXPECT_TRUE(bench.control().frames.empty());
    }
}

TEST(DownloadChecks, ANewDownloadForgetsTheLastError)
{
    // The first download fails with a communication error. A fresh keyboard model then lets the
    // second download succeed, which shows that the earlier error does not carry over to it.
    SessionBench bench(WithFault("1:ce"));
    bench.files.Add("image.s19", kSmallImage);
    bench.Open();
    bench.Download("image.s19");
    ASSERT_EQ(bench.host.messages.size(), 1U);
    bench.host.messages.clear();
    bench.keyboard = KeyboardModel(KeyboardConfig{});
    bench.Download("image.s19");
    EXPECT_TRUE(bench.host.messages.empty()) << bench.host.messages.front();
}

// One failed start-up. breakIt removes one resource from the bench before OnInitSession runs, and
// endCode is the code the window must close with.
struct EndCase {
    const char* name;
    std::function<void(SessionBench&)> breakIt;
    int endCode;
    std::string message;
};

class StartUp : public testing::TestWithParam<EndCase> {};

TEST_P(StartUp, ClosesTheWindowWithItsEndCodeAndMessage)
{
    const EndCase& c = GetParam();
    SessionBench bench;
    c.breakIt(bench);
    // OnInitSession closes the window as soon as a resource is missing, with that resource's code
    // and message, and leaves the session uninitialized.
    bench.session.OnInitSession();
    EXPECT_EQ(bench.host.endCode, c.endCode);
    EXPECT_EQ(bench.host.messages, std::vector<std::string>{c.message});
    EXPECT_FALSE(Inspect::Initialized(bench.session));
}

// Each missing resource maps to one end code: no event handler gives 5001, no control 5002 and no
// timer 5003.
INSTANTIATE_TEST_SUITE_P(
    Failures, StartUp,
    testing::Values(
        EndCase{"NoEventWindow", [](SessionBench& b) { b.controls.eventReceiverAvailable = false; }, 5001,
                "Error: The application could not create the COM port Event Handler."},
        EndCase{"NoControl", [](SessionBench& b) { b.controls.controlAvailable = false; }, 5002,
                "The application could not create the COM port control."},
        EndCase{"NoTimer", [](SessionBench& b) { b.host.timerAvailable = false; }, 5003,
                "Error: A timer resource could not be allocated."}),
    [](const testing::TestParamInfo<EndCase>& info) { return info.param.name; });

// Closing the window during a transfer sends the end-of-table, closes the port and lets go of the
// image inside EndSession itself, without a message box.
TEST(EndSession, ClosingDuringATransferSendsTheEndOfTableWithoutAMessage)
{
    SessionBench bench;
    bench.files.Add("image.s19", kSmallImage);
    bench.Open();
    bench.StartUntil("image.s19", bpStateSENT_S2);
    bench.session.EndSession(5005);
    EXPECT_EQ(bench.host.endCode, 5005);
    EXPECT_TRUE(bench.host.messages.empty());
    EXPECT_EQ(bench.control().frames.back(), (Bytes{0x53, 0x38, 0x04, 0xFF, 0xFF, 0xFF, 0xFE}));
    EXPECT_FALSE(bench.control().GetPortOpen());
    EXPECT_EQ(Inspect::ImageFile(bench.session), nullptr);
    // Steps still queued from the transfer run here, and none of them may raise a message
    // afterwards.
    bench.RunToIdle();
    EXPECT_TRUE(bench.host.messages.empty());
}

TEST(EndSession, RefusedSettingsAtDownloadCloseTheWindowAndOtherCodesAreInternal)
{
    SessionBench bench;
    bench.files.Add("image.s19", kSmallImage);
    bench.Open();
    // When the port refuses its settings at download time, the window closes with code 5000 and
    // this message.
    bench.control().refuseSettings = true;
    bench.Download("image.s19");
    EXPECT_EQ(bench.host.endCode, 5000);
    EXPECT_EQ(bench.host.messages, std::vector<std::string>{"Error: The transfer session could not be initialized."});

    SessionBench other;
    other.Open();
    // 5004 is not one of the end codes with a message of their own, so it is reported as an
    // internal error carrying the code.
    other.session.EndSession(5004);
    EXPECT_EQ(other.host.messages, std::vector<std::string>{"An internal error occured (code = 5004)."});

    SessionBench idle;
    idle.Open();
    // OnOK while idle closes the window with 5005 and sends nothing.
    idle.session.OnOK();
    EXPECT_EQ(idle.host.endCode, 5005);
    EXPECT_TRUE(idle.host.messages.empty());
    EXPECT_TRUE(idle.control().frames.empty());
}

// A step that runs after the download has already ended finds no session, which is reported as
// internal error FSM_s19-0.
TEST(StrayStep, FindingNoSessionIsAnInternalError)
{
    SessionBench bench;
    bench.files.Add("image.s19", kSmallImage);
    bench.Open();
    bench.Download("image.s19");
    bench.session.OnStep();
    EXPECT_EQ(bench.host.messages, std::vector<std::string>{"An internal error occured (code = FSM_s19-0)."});
}

} // namespace
} // namespace tavex
