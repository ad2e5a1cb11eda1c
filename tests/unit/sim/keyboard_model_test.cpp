/*
 * Drives KeyboardModel through whole exchanges of bootloader frames and checks what it answers and
 * what it keeps: its flash contents and digest, its per-kind frame counts and error counters, and
 * the summary text built from them. Each test makes frames with the test frame builders, feeds
 * them through Answer at a chosen baud, then reads Flash() and Statistics(). Config fields and
 * parsed faults change what the model answers, and StartSession restarts frame numbering while the
 * flash and statistics carry over.
 */
#include "sim/keyboard_model.h"

#include "frame_bytes.h"
#include "sim/sim_summary.h"

#include <gtest/gtest.h>

namespace tavex {
namespace {

using test::ByteVector;

// The default config answers frames sent at this baud; tests that set onlyBaud pass other rates
// explicitly.
constexpr std::uint32_t kBaud = 19200;

const ByteVector kIdentification(bootloader::kIdentification.begin(), bootloader::kIdentification.end());

// One frame of each of the five known command kinds in a single byte stream, so the model itself
// must find where each frame ends.
const ByteVector kTinyImage = test::Joined({test::PingFrame(), test::ReadIdFrame(), test::FlashSectorFrame(3),
                                            test::WriteBlockFrame(0x012345, {0xAA}), test::EndOfTableFrame()});

// Always passes time 0 and keeps only the reply bytes, discarding any timing in the response.
ByteVector Answer(KeyboardModel& keyboard, const ByteVector& bytes, std::uint32_t baud = kBaud)
{
    return keyboard.Receive(bytes, baud, 0).Bytes();
}

// Expected ReadId answer: the six text bytes put the version at index 6, followed by the firmware
// text; a default config answers with version 1.
ByteVector IdentityRecord(std::uint8_t version)
{
    ByteVector record = test::Text("KB0417");
    record.push_back(version);
    const ByteVector firmware = test::Text("V1.00-SIM");
    record.insert(record.end(), firmware.begin(), firmware.end());
    return record;
}

TEST(KeyboardModel, TheFrameBuildersMakeTheBytesOfTheTinyImageExchange)
{
    // Pins the builders to literal bytes, so later tests that compare model output with
    // builder-made frames are not just checking the builders against themselves.
    EXPECT_EQ(kTinyImage, ByteVector({0x43, 0x30, 0x01, 0xFE, 0x54, 0x37, 0x01, 0xFE, 0x43, 0x31, 0x04, 0xCA,
                                      0xC5, 0x03, 0x69, 0x53, 0x32, 0x05, 0x01, 0x23, 0x45, 0xAA, 0xE7, 0x53,
                                      0x38, 0x04, 0xFF, 0xFF, 0xFF, 0xFE}));
}

TEST(KeyboardModel, AnswersTheTinyImageAndKeepsWhatItWrote)
{
    KeyboardModel keyboard(KeyboardConfig{});
    ByteVector expected = kIdentification;
    const ByteVector record = IdentityRecord(1);
    expected.insert(expected.end(), record.begin(), record.end());
    // Ping answers with the identification and ReadId with the record; the erase, write and
    // end-of-table frames each add one "OK".
    for (int i = 0; i < 3; ++i) {
        expected.insert(expected.end(), {'O', 'K'});
    }
    EXPECT_EQ(Answer(keyboard, kTinyImage), expected);

    EXPECT_EQ(keyboard.Flash().Bytes(), (std::map<std::uint32_t, std::uint8_t>{{0x012345, 0xAA}}));
    EXPECT_EQ(keyboard.Flash().ErasedSectors(), (std::set<std::uint8_t>{3}));
    EXPECT_EQ(keyboard.Flash().TablesEnded(), 1U);
    // The sixth slot, which the summary prints as "unknown", stays zero because every frame had a
    // known command.
    const std::array<std::uint64_t, kCommandKindCount> oneOfEach = {1, 1, 1, 1, 1, 0};
    EXPECT_EQ(keyboard.Statistics().framesByKind, oneOfEach);
}

TEST(KeyboardModel, AnswersTheSameWhenTheBytesComeOneAtATime)
{
    KeyboardModel whole(KeyboardConfig{});
    KeyboardModel trickled(KeyboardConfig{});
    ByteVector answered;
    // One byte per Receive call, so the model must carry a partial frame across calls; the joined
    // replies must match a single whole-stream call.
    for (std::uint8_t byte : kTinyImage) {
        const ByteVector reply = Answer(trickled, {byte});
        answered.insert(answered.end(), reply.begin(), reply.end());
    }
    EXPECT_EQ(answered, Answer(whole, kTinyImage));
    // The digest stands in for comparing every byte and sector the two flashes hold.
    EXPECT_EQ(trickled.Flash().Digest(), whole.Flash().Digest());
}

struct RefusedFrame {
    const char* name;
    ByteVector frame;
    const char* reply;
};

// Lets gtest print the case name instead of the raw frame bytes.
void PrintTo(const RefusedFrame& c, std::ostream* out) { *out << c.name; }

class RefusedFrames : public testing::TestWithParam<RefusedFrame> {};

ByteVector WithChecksumOff(ByteVector frame)
{
    // Adds one to the final byte (0xFF wraps to 0x00), so only the checksum stops matching while
    // command and length stay valid.
    frame.back() = static_cast<std::uint8_t>(frame.back() + 1);
    return frame;
}

TEST_P(RefusedFrames, AnswersAnErrorAndLeavesTheFlashAlone)
{
    KeyboardModel keyboard(KeyboardConfig{});
    const std::uint64_t blank = keyboard.Flash().Digest();
    EXPECT_EQ(Answer(keyboard, GetParam().frame), test::Text(GetParam().reply));
    EXPECT_EQ(keyboard.Flash().Digest(), blank);
    // A "CE" case must count as a bad checksum only, and an "FE" case as a malformed frame only.
    const bool communicationError = std::string_view(GetParam().reply) == "CE";
    EXPECT_EQ(keyboard.Statistics().badChecksums, communicationError ? 1U : 0U);
    EXPECT_EQ(keyboard.Statistics().malformedFrames, communicationError ? 0U : 1U);

    // The keyboard is still in step: the next frame is answered as usual.
    EXPECT_EQ(Answer(keyboard, test::PingFrame()), kIdentification);
}

// CountZero is three bytes with no checksum byte; the test expects "FE" from those three alone, so
// a zero count ends the frame at once.
INSTANTIATE_TEST_SUITE_P(
    Replies, RefusedFrames,
    testing::Values(
        RefusedFrame{"PingChecksum", WithChecksumOff(test::PingFrame()), "CE"},
        RefusedFrame{"FlashSectorChecksum", WithChecksumOff(test::FlashSectorFrame(3)), "CE"},
        RefusedFrame{"WriteBlockChecksum", WithChecksumOff(test::WriteBlockFrame(0x10, {1, 2})), "CE"},
        RefusedFrame{"EndOfTableChecksum", WithChecksumOff(test::EndOfTableFrame()), "CE"},
        RefusedFrame{"UnknownCommandChecksum", WithChecksumOff(test::FrameBytes({'X', '1'}, {})), "CE"},
        RefusedFrame{"UnknownCommand", test::FrameBytes({'S', '1'}, {0, 0, 0}), "FE"},
        RefusedFrame{"LowerCaseCommand", test::FrameBytes({'c', '0'}, {}), "FE"},
        RefusedFrame{"FlashSectorWithoutKey", test::FrameBytes(bootloader::kFlashSector, {0xCA, 0xC4, 3}), "FE"},
        RefusedFrame{"FlashSectorTooLong", test::FrameBytes(bootloader::kFlashSector, {0xCA, 0xC5, 3, 0}), "FE"},
        RefusedFrame{"WriteBlockWithoutData", test::FrameBytes(bootloader::kWriteBlock, {0, 0, 0x10}), "FE"},
        RefusedFrame{"WriteBlockOfSeventeen", test::WriteBlockFrame(0x10, ByteVector(17, 0x55)), "FE"},
        RefusedFrame{"EndOfTableTooShort", test::FrameBytes(bootloader::kEndOfTable, {0xFF, 0xFF}), "FE"},
        RefusedFrame{"PingWithABody", test::FrameBytes(bootloader::kPing, {0}), "FE"},
        RefusedFrame{"ReadIdWithABody", test::FrameBytes(bootloader::kReadId, {0}), "FE"},
        RefusedFrame{"CountZero", ByteVector{'S', '2', 0x00}, "FE"}),
    [](const testing::TestParamInfo<RefusedFrame>& info) { return info.param.name; });

TEST(KeyboardModel, TakesWriteBlocksOfOneToSixteenBytes)
{
    KeyboardModel keyboard(KeyboardConfig{});
    // Sixteen bytes at 0xFEDCBA fill 0xFEDCBA through 0xFEDCC9; with the one byte at 0 that gives
    // the 17 entries checked below.
    EXPECT_EQ(Answer(keyboard, test::WriteBlockFrame(0xFEDCBA, ByteVector(16, 0x5A))), test::Text("OK"));
    EXPECT_EQ(Answer(keyboard, test::WriteBlockFrame(0x000000, {0x01})), test::Text("OK"));
    EXPECT_EQ(keyboard.Flash().Bytes().size(), 17U);
    // Last of the sixteen: 0xFEDCBA + 15 = 0xFEDCC9.
    EXPECT_EQ(keyboard.Flash().Bytes().at(0xFEDCC9), 0x5A);
    EXPECT_EQ(keyboard.Flash().BlocksWritten(), 2U);
}

TEST(KeyboardModel, PutsTheHardwareVersionAtByteSixOfTheIdentityRecord)
{
    for (std::uint8_t version : std::initializer_list<std::uint8_t>{0, 1, 7, 255}) {
        KeyboardConfig config;
        config.hardwareVersion = version;
        KeyboardModel keyboard(std::move(config));
        // int{version} makes a failure show the number rather than a character.
        EXPECT_EQ(Answer(keyboard, test::ReadIdFrame()), IdentityRecord(version)) << int{version};
    }
}

TEST(KeyboardModel, CanPassForAKeyboardThisFirmwareIsNotFor)
{
    KeyboardConfig config;
    config.wrongIdentification = true;
    config.idWithoutKb = true;
    KeyboardModel keyboard(std::move(config));

    const ByteVector identification = Answer(keyboard, test::PingFrame());
    // The altered identification keeps its length, so only its contents differ.
    EXPECT_EQ(identification.size(), bootloader::kIdentification.size());
    EXPECT_NE(identification, kIdentification);

    const ByteVector record = Answer(keyboard, test::ReadIdFrame());
    ASSERT_EQ(record.size(), bootloader::kKeyboardIdLength);
    EXPECT_FALSE(record[0] == 'K' && record[1] == 'B');
    // Only the prefix is altered; the version byte keeps the default of 1.
    EXPECT_EQ(record[bootloader::kHardwareVersionIndex], 1);
}

TEST(KeyboardModel, HearsFramesAtAnyOtherBaudAsNoiseAndDoesNotNumberThem)
{
    KeyboardConfig config;
    config.onlyBaud = 57600;
    // The fault targets frame 1; the "FE" answer further down shows that wrong-baud frames took no
    // number.
    config.faults.Add(*ParseFault("1:fe").fault);
    KeyboardModel keyboard(std::move(config));

    EXPECT_EQ(Answer(keyboard, test::PingFrame(), 19200), ByteVector());
    EXPECT_EQ(Answer(keyboard, test::FlashSectorFrame(3), 9600), ByteVector());
    EXPECT_EQ(keyboard.Statistics().wrongBaudFrames, 2U);
    EXPECT_TRUE(keyboard.Flash().ErasedSectors().empty());

    // A frame begun at the wrong baud is noise even if it ends at the right one.
    const ByteVector ping = test::PingFrame();
    // The first two bytes arrive at the wrong rate, so the whole frame is noise even though its
    // tail arrives at 57600.
    EXPECT_EQ(Answer(keyboard, ByteVector(ping.begin(), ping.begin() + 2), 19200), ByteVector());
    EXPECT_EQ(Answer(keyboard, ByteVector(ping.begin() + 2, ping.end()), 57600), ByteVector());
    // The split frame counts once, raising the count from 2 to 3.
    EXPECT_EQ(keyboard.Statistics().wrongBaudFrames, 3U);

    // The first frame heard is frame 1.
    EXPECT_EQ(Answer(keyboard, test::PingFrame(), 57600), test::Text("FE"));
    EXPECT_EQ(Answer(keyboard, test::PingFrame(), 57600), kIdentification);
    EXPECT_EQ(keyboard.Statistics().framesByKind[IndexOf(CommandKind::Ping)], 2U);
}

TEST(KeyboardModel, StartsNumberingAgainAndForgetsHalfAFrameInANewSessionButKeepsTheFlash)
{
    KeyboardConfig config;
    // Frame 2 of a session is answered "CE", and the second ping of a session is answered with
    // nothing.
    config.faults.Add(*ParseFault("2:ce").fault);
    config.faults.Add(*ParseFault("C0#2:silent").fault);
    KeyboardModel keyboard(std::move(config));
    const ByteVector firstSession =
        test::Joined({test::PingFrame(), test::FlashSectorFrame(1), test::WriteBlockFrame(0x20, {7})});
    // Ping is frame 1 and answered; the erase is frame 2 and gets "CE"; the write gets "OK".
    EXPECT_EQ(Answer(keyboard, firstSession), test::Joined({kIdentification, test::Text("CEOK")}));
    // Half a frame: no answer until more bytes come, and the new session discards it.
    EXPECT_EQ(Answer(keyboard, ByteVector{'S', '2', 0x05}), ByteVector());

    keyboard.StartSession();
    const ByteVector secondSession = test::Joined({test::PingFrame(), test::EndOfTableFrame(), test::PingFrame()});
    // Numbering and the ping count restart: the first ping is answered, end-of-table is frame 2
    // and gets "CE", and the second ping is silent.
    EXPECT_EQ(Answer(keyboard, secondSession), test::Joined({kIdentification, test::Text("CE")}));
    EXPECT_EQ(keyboard.Flash().Bytes().at(0x20), 7);
    // The table end got "CE", so it was not recorded.
    EXPECT_EQ(keyboard.Flash().TablesEnded(), 0U);
    // Statistics span both sessions: one ping in the first, two in the second.
    EXPECT_EQ(keyboard.Statistics().framesByKind[IndexOf(CommandKind::Ping)], 3U);
}

TEST(KeyboardModel, SummarisesWhatItHeardAndWhatItsFlashHolds)
{
    KeyboardConfig config;
    config.onlyBaud = kBaud;
    // One fault that fires once, shown as "faults applied: 1".
    config.faults.Add(*ParseFault("S8:late=1").fault);
    KeyboardModel keyboard(std::move(config));
    // Tiny image, then a bad-checksum ping, an unknown command and a ping at the wrong baud; each
    // line below comes from this sequence.
    Answer(keyboard, kTinyImage);
    Answer(keyboard, WithChecksumOff(test::PingFrame()));
    Answer(keyboard, test::FrameBytes({'Z', 'Z'}, {}));
    Answer(keyboard, test::PingFrame(), 9600);

    // The dropped-reply count and the lateness figures (answers, total, most) are passed in and
    // only printed, not measured by the model.
    const std::string summary = SummaryText(keyboard.Statistics(), 4, keyboard.Flash(), {3, 250, 120});
    for (const std::string line : {"frames: C0 2 T7 1 C1 1 S2 1 S8 1 unknown 1\n", "bad checksums: 1\n",
                                   "malformed frames: 1\n", "faults applied: 1\n", "wrong-baud frames: 1\n",
                                   "replies dropped: 4\n", "sectors erased: 1 (3)\n", "blocks written: 1\n",
                                   "tables: 1\n", "answers sent late: 250 us over 3 answers, at most 120 us\n"}) {
        EXPECT_NE(summary.find(line), std::string::npos) << line << "in\n" << summary;
    }
    // 40 bytes hold the 16-character prefix, 16 hex digits, the newline and the terminator.
    char digest[40];
    std::snprintf(digest, sizeof digest, "flash digest: 0x%016llx\n",
                  static_cast<unsigned long long>(keyboard.Flash().Digest()));
    EXPECT_NE(summary.find(digest), std::string::npos) << summary;
}

} // namespace
} // namespace tavex
