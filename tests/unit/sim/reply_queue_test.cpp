/*
 * Exercises ReplyQueue, which holds keyboard answers until their pieces fall due on the caller's
 * clock and hands them out through TakeDue. Schedule adds each piece's offset to the given time,
 * later answers wait behind earlier ones, PutBack returns bytes the line could not take to the
 * front, and Clear drops everything waiting. A queue built with a byte bound drops whole new
 * replies once it holds that many bytes and counts them in DroppedReplies, while Lateness records
 * how far past their due time answers went out.
 */
#include "sim/reply_queue.h"

#include "sim/keyboard_model.h"

#include "frame_bytes.h"

#include <gtest/gtest.h>

#include <limits>

namespace tavex {
namespace {

using test::ByteVector;
using test::Text;

KeyboardResponse Reply(std::initializer_list<ReplyPiece> pieces, bool vanishes = false)
{
    return KeyboardResponse{pieces, vanishes};
}

TEST(ReplyQueue, HoldsEachPieceUntilItIsDueOnTheOwnersClock)
{
    ReplyQueue queue;
    EXPECT_FALSE(queue.NextDueMicros().has_value());
    // Offsets are added to the schedule time: the pieces fall due at 1'500 and 1'900.
    queue.Schedule(1'000, Reply({{500, Text("O")}, {900, Text("K")}}));

    EXPECT_EQ(queue.NextDueMicros(), 1'500U);
    // One microsecond early yields nothing.
    EXPECT_EQ(queue.TakeDue(1'499).bytes, ByteVector());
    EXPECT_EQ(queue.TakeDue(1'500).bytes, Text("O"));
    EXPECT_EQ(queue.NextDueMicros(), 1'900U);
    // Taking long after the due time still yields "K" only once, and the queue then empties.
    EXPECT_EQ(queue.TakeDue(5'000).bytes, Text("K"));
    EXPECT_FALSE(queue.NextDueMicros().has_value());
}

// An answer is as late as its last piece, taken after it was due; a late
// answer puts off the one behind it, which counts as late by as much.
TEST(ReplyQueue, CountsEachAnswerLateByItsLastPiece)
{
    ReplyQueue queue;
    queue.Schedule(1'000, Reply({{500, Text("O")}, {900, Text("K")}}));
    EXPECT_EQ(queue.TakeDue(1'700).bytes, Text("O"));
    EXPECT_EQ(queue.Lateness().answers, 0U) << "the answer is not out yet";
    EXPECT_EQ(queue.TakeDue(1'950).bytes, Text("K"));
    queue.Schedule(2'000, Reply({{10, Text("FE")}}));
    queue.Schedule(2'000, Reply({{20, Text("CE")}}));
    // "K" was due at 1'900 and taken at 1'950, so 50 late; "FE" was due at 2'010 and "CE" at
    // 2'020, both taken at 2'030, so 20 and 10 late.
    EXPECT_EQ(queue.TakeDue(2'030).bytes, Text("FECE"));

    const AnswerLateness& lateness = queue.Lateness();
    EXPECT_EQ(lateness.answers, 3U);
    EXPECT_EQ(lateness.totalMicros, 50U + 20U + 10U);
    EXPECT_EQ(lateness.mostMicros, 50U);
}

TEST(ReplyQueue, NeverLetsAReplyOvertakeOneAnsweredBeforeIt)
{
    ReplyQueue queue;
    queue.Schedule(0, Reply({{7'000'000, Text("late")}}));
    // Due at 10, but it must wait behind the reply due at 7'000'000.
    queue.Schedule(10, Reply({{0, Text("A")}, {100, Text("B")}}));

    EXPECT_EQ(queue.TakeDue(6'999'999).bytes, ByteVector());
    EXPECT_EQ(queue.TakeDue(7'000'000).bytes, Text("lateA"));
    // "B" keeps its 100-microsecond gap after "A", counted from when "A" actually went out.
    EXPECT_EQ(queue.NextDueMicros(), 7'000'100U) << "the pace between the pieces is kept";
    EXPECT_EQ(queue.TakeDue(7'000'100).bytes, Text("B"));
}

TEST(ReplyQueue, TellsOfTheVanishingOnlyOnceTheLastPieceIsOut)
{
    ReplyQueue queue;
    queue.Schedule(0, Reply({{100, Text("No")}}, true));
    DueBytes early = queue.TakeDue(50);
    EXPECT_FALSE(early.vanish);
    DueBytes last = queue.TakeDue(100);
    EXPECT_EQ(last.bytes, Text("No"));
    EXPECT_TRUE(last.vanish);

    ReplyQueue silent;
    // A reply with no pieces still carries its vanish flag, due at once.
    silent.Schedule(0, Reply({}, true));
    EXPECT_EQ(silent.NextDueMicros(), 0U);
    EXPECT_TRUE(silent.TakeDue(0).vanish);
}

TEST(ReplyQueue, SendsBytesPutBackFirst)
{
    ReplyQueue queue;
    queue.Schedule(0, Reply({{0, Text("ab")}, {50, Text("c")}}));
    DueBytes due = queue.TakeDue(0);
    ASSERT_EQ(due.bytes, Text("ab"));
    // Bytes put back are due immediately and come before the "c" still waiting.
    queue.PutBack(Text("b"));
    EXPECT_EQ(queue.NextDueMicros(), 0U);
    EXPECT_EQ(queue.TakeDue(50).bytes, Text("bc"));
}

TEST(ReplyQueue, ForgetsEverythingOnClear)
{
    ReplyQueue queue;
    queue.Schedule(0, Reply({{9'000'000, Text("OK")}}, true));
    queue.Clear();
    EXPECT_FALSE(queue.NextDueMicros().has_value());
    queue.Schedule(10, Reply({{0, Text("FE")}}));
    EXPECT_EQ(queue.NextDueMicros(), 10U) << "nothing left to wait behind";
    const DueBytes due = queue.TakeDue(10);
    EXPECT_EQ(due.bytes, Text("FE"));
    // The vanish flag of the cleared reply is forgotten along with its bytes.
    EXPECT_FALSE(due.vanish);
}

// Replies to one lot of bytes, each due at once: as one piece, or paced as a
// piece a byte.
KeyboardResponse Replies(const std::vector<const char*>& texts, bool paced)
{
    KeyboardResponse response;
    for (const char* text : texts) {
        const ByteVector bytes = Text(text);
        if (!paced) {
            response.pieces.push_back({0, bytes});
            continue;
        }
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            // Byte i is due i microseconds in; the third field is set only on each reply's first
            // byte, and the PacedRepliesCountedWhole case shows the queue then counts and drops
            // the reply whole.
            response.pieces.push_back({i, {bytes[i]}, i == 0});
        }
    }
    return response;
}

struct FloodCase {
    const char* name;
    std::size_t bound;
    bool paced;
    std::vector<const char*> replies;
    const char* sent;  // all that goes out
    std::uint64_t dropped;
};

void PrintTo(const FloodCase& c, std::ostream* out) { *out << c.name; }

class ReplyQueueBound : public testing::TestWithParam<FloodCase> {};

TEST_P(ReplyQueueBound, DropsTheNewestRepliesWholeOnceItHoldsItsBound)
{
    const FloodCase& c = GetParam();
    ReplyQueue queue(c.bound);
    queue.Schedule(0, Replies(c.replies, c.paced));
    EXPECT_EQ(queue.TakeDue(1'000'000).bytes, Text(c.sent));
    EXPECT_EQ(queue.DroppedReplies(), c.dropped);
}

// A reply is taken while the queue holds fewer bytes than the bound: in LongReplyNotCut "O" leaves
// 1 < 4, so all of "Norwick" is taken, making 8, and "OK" is dropped; in NewestDropped "OK" and
// "CE" fill 4, so "FE" and the last "OK" go.
INSTANTIATE_TEST_SUITE_P(
    Floods, ReplyQueueBound,
    testing::Values(FloodCase{"RoomForAll", 6, false, {"OK", "OK", "OK"}, "OKOKOK", 0},
                    FloodCase{"NewestDropped", 4, false, {"OK", "CE", "FE", "OK"}, "OKCE", 2},
                    FloodCase{"LongReplyNotCut", 4, false, {"O", "Norwick", "OK"}, "ONorwick", 1},
                    FloodCase{"PacedReplyNotCut", 3, true, {"Norwick", "OK"}, "Norwick", 1},
                    FloodCase{"PacedRepliesCountedWhole", 4, true, {"OK", "CE", "FE", "OK"}, "OKCE", 2}),
    [](const testing::TestParamInfo<FloodCase>& info) { return info.param.name; });

TEST(ReplyQueueBound, TakesRepliesAgainOnceTheHostHasReadSome)
{
    ReplyQueue queue(4);
    queue.Schedule(0, Replies({"OK", "OK", "FE"}, false));
    // After "OKOK" the queue held 4, so "FE" was dropped; taking the bytes makes room for "CE".
    EXPECT_EQ(queue.TakeDue(0).bytes, Text("OKOK"));
    queue.Schedule(10, Replies({"CE"}, false));
    EXPECT_EQ(queue.TakeDue(10).bytes, Text("CE"));
    EXPECT_EQ(queue.DroppedReplies(), 1U);
}

TEST(ReplyQueueBound, NeverDropsBytesPutBackAndCountsThemAgainstTheBound)
{
    ReplyQueue queue(2);
    queue.Schedule(0, Replies({"OK"}, false));
    ASSERT_EQ(queue.TakeDue(0).bytes, Text("OK"));
    queue.PutBack(Text("OK"));  // the line took none of them
    queue.Schedule(0, Replies({"FE"}, false));
    // The two bytes put back already meet the bound of 2, so "FE" is dropped.
    EXPECT_EQ(queue.DroppedReplies(), 1U) << "the bytes put back fill the queue";
    ASSERT_EQ(queue.TakeDue(0).bytes, Text("OK"));

    // A reply that came in while they were out leaves them no room; they go back all the same.
    queue.Schedule(0, Replies({"CE"}, false));
    ASSERT_EQ(queue.TakeDue(0).bytes, Text("CE"));
    queue.Schedule(0, Replies({"FE"}, false));
    queue.PutBack(Text("CE"));
    // "FE" was taken into an empty queue; "CE" goes back ahead of it although that raises the held
    // bytes to 4, and nothing more is dropped.
    EXPECT_EQ(queue.TakeDue(0).bytes, Text("CEFE"));
    EXPECT_EQ(queue.DroppedReplies(), 1U);
}

TEST(ReplyQueueBound, VanishesEvenWhenTheLastReplyIsDropped)
{
    ReplyQueue queue(2);
    queue.Schedule(0, Replies({"OK"}, false));
    queue.Schedule(0, Reply({{100, Text("No")}}, true));
    const DueBytes before = queue.TakeDue(50);
    EXPECT_EQ(before.bytes, Text("OK"));
    EXPECT_FALSE(before.vanish);
    const DueBytes last = queue.TakeDue(100);
    EXPECT_EQ(last.bytes, ByteVector());
    // The "No" reply was dropped because "OK" filled the bound, yet its vanish still arrives at
    // its own due time of 100.
    EXPECT_TRUE(last.vanish);
    EXPECT_EQ(queue.DroppedReplies(), 1U);
}

TEST(ReplyQueueBound, DoesNotHoldRepliesUpBehindOnesItDropped)
{
    ReplyQueue queue(2);
    queue.Schedule(0, Reply({{0, Text("OK")}}));
    queue.Schedule(0, Reply({{9'000'000, Text("late")}}));  // dropped
    ASSERT_EQ(queue.TakeDue(0).bytes, Text("OK"));
    queue.PutBack(Text("K"));  // the line took only the "O"
    queue.Schedule(10, Reply({{0, Text("FE")}}));
    // The put-back "K" holds 1 < 2, so "FE" is taken, and it does not wait for the dropped reply
    // due at 9'000'000.
    EXPECT_EQ(queue.TakeDue(10).bytes, Text("KFE"));
    EXPECT_EQ(queue.DroppedReplies(), 1U);
}

TEST(ReplyQueueBound, KeepsTheCountOfDroppedRepliesOverAClear)
{
    ReplyQueue queue(2);
    queue.Schedule(0, Replies({"OK", "FE"}, false));
    queue.Clear();
    queue.Schedule(0, Replies({"CE"}, false));
    EXPECT_EQ(queue.TakeDue(0).bytes, Text("CE"));
    // "FE" was dropped before the Clear, and the count survives it.
    EXPECT_EQ(queue.DroppedReplies(), 1U);
}

TEST(ReplyQueueBound, HoldsAFloodOfPingsToAFewKibibytesByDefault)
{
    KeyboardConfig config;
    config.paceWire = true;
    KeyboardModel keyboard(std::move(config));
    ReplyQueue queue;
    const ByteVector ping = test::PingFrame();
    constexpr std::uint64_t kPings = 10'000;
    for (std::uint64_t i = 0; i < kPings; ++i) {
        // Each ping is scheduled at its own microsecond, with the model pacing its reply for the
        // wire.
        queue.Schedule(i, keyboard.Receive(ping, 115200, i));
    }
    const std::size_t waiting = queue.TakeDue(std::numeric_limits<std::uint64_t>::max()).bytes.size();
    const std::size_t identification = bootloader::kIdentification.size();
    // The last reply taken may overshoot the default bound by less than one identification, and
    // only whole identifications are ever held.
    EXPECT_GE(waiting, kMaxWaitingReplyBytes);
    EXPECT_LT(waiting, kMaxWaitingReplyBytes + identification);
    EXPECT_EQ(waiting % identification, 0U) << "only whole replies";
    // Every ping whose reply is not waiting counts as one dropped reply.
    EXPECT_EQ(queue.DroppedReplies(), kPings - waiting / identification);
}

} // namespace
} // namespace tavex
