// The Win32 port reader over a scripted driver: every order in which a
// driver has been seen to end a read still brings the bytes to the owner,
// within a bound the driver's clock shows, and a lost device or a stop ends
// the reader.

#include "fake_reader_calls.h"
#include "serial/win32/port_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tavex {
namespace {

using namespace std::chrono_literals;
using test::DriverCall;
using test::Ending;
using test::FakeReaderCalls;
using test::Script;
using Clock = std::chrono::steady_clock;

const HANDLE kPort = reinterpret_cast<HANDLE>(0x1234);

// Only catches a hang: every wait below normally ends in milliseconds.
constexpr auto kHangLimit = 20s;

bool WaitFor(const std::function<bool()>& done)
{
    const Clock::time_point giveUp = Clock::now() + kHangLimit;
    while (!done()) {
        if (Clock::now() > giveUp) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

struct ReaderFixture {
    explicit ReaderFixture(const std::function<void(FakeReaderCalls&)>& script = {})
    {
        if (script) {
            script(driver);
        }
        reader = std::make_unique<PortReader>(kPort, driver, [this] {
            ++announcements;
            return true;
        });
    }

    // Everything the reader hands over until done() holds.
    ReaderNews Collect(const std::function<bool(const ReaderNews&)>& done)
    {
        WaitFor([&] {
            ReaderNews news = reader->Take();
            collected.bytes.insert(collected.bytes.end(), news.bytes.begin(), news.bytes.end());
            collected.lineErrors |= news.lineErrors;
            if (news.lostError) {
                collected.lostError = news.lostError;
            }
            return done(collected);
        });
        return collected;
    }

    std::string CollectBytes(std::size_t count)
    {
        const ReaderNews news = Collect([count](const ReaderNews& n) { return n.bytes.size() >= count || n.lostError; });
        return std::string(news.bytes.begin(), news.bytes.end());
    }

    bool ReadsReach(int count)
    {
        return WaitFor([&] { return driver.Counted().reads >= count; });
    }

    FakeReaderCalls driver;
    std::atomic<int> announcements{0};
    ReaderNews collected;
    std::unique_ptr<PortReader> reader;
};

struct OrderCase {
    const char* name;
    std::deque<Script> reads;  // the first-byte read first, then the read of what is queued
};

// Bytes come 20 ms after the reader started; the reply must reach the
// owner, well within the session's reply time, however the driver ends
// its reads.
TEST(PortReaderOrders, EveryOrderOfCompletionStillBringsTheBytes)
{
    const OrderCase cases[] = {
        {"a driver that behaves", {}},
        {"a read signalled whose result never comes (wine)", {{Ending::kSignalledWithoutResult}}},
        {"a read whose result comes without its event", {{Ending::kResultWithoutSignal}}},
        {"a read that misses the arrival", {{Ending::kMissesArrivals}}},
        {"a cancel racing the byte: the read ends with it", {{Ending::kEndsAsCancelled}}},
        {"a cancel racing the byte: the read ends aborted with it", {{Ending::kCancelledWithAByte}}},
        {"a read that never ends, not even when cancelled", {{Ending::kNeverEnds}}},
        {"reads that end at once as aborted", {{Ending::kAbortedAtOnce}, {Ending::kAbortedAtOnce}}},
        {"a read that brings nothing", {{Ending::kZeroBytes}}},
        {"a queued read signalled whose result never comes", {{}, {Ending::kSignalledWithoutResult}}},
        {"a queued read whose result comes without its event", {{}, {Ending::kResultWithoutSignal}}},
        {"a queued read that never ends", {{}, {Ending::kNeverEnds}}},
        {"a queued read that brings nothing", {{}, {Ending::kZeroBytes}}},
    };
    for (const OrderCase& order : cases) {
        SCOPED_TRACE(order.name);
        ReaderFixture fixture([&](FakeReaderCalls& driver) { driver.ScriptReads(order.reads); });
        ASSERT_TRUE(fixture.reader->Started());
        std::this_thread::sleep_for(20ms);
        fixture.driver.Arrive("OK");
        EXPECT_EQ(fixture.CollectBytes(2), "OK");
        // and the reader goes on
        fixture.driver.Arrive("!");
        EXPECT_EQ(fixture.CollectBytes(3), "OK!");
        EXPECT_FALSE(fixture.collected.lostError);
        fixture.reader->Stop();
        EXPECT_FALSE(fixture.driver.Counted().unfinishedReused);
    }
}

// The read of one byte ends on the first; what is queued behind it is read
// at once, and the whole reply is handed in one piece.
TEST(PortReaderOrders, TheBytesBehindTheFirstComeInTheSameRound)
{
    ReaderFixture fixture;
    ASSERT_TRUE(fixture.ReadsReach(1));
    fixture.driver.Arrive("PONG");
    // the first byte, the three behind it, and the next round's read
    ASSERT_TRUE(fixture.ReadsReach(3));
    EXPECT_EQ(fixture.announcements, 1);
    const ReaderNews news = fixture.reader->Take();
    EXPECT_EQ(std::string(news.bytes.begin(), news.bytes.end()), "PONG");
    EXPECT_EQ(fixture.driver.Counted().cancels, 0) << "a reply that came was waited out";
}

struct LineCase {
    const char* name;
    DWORD lineErrors;
    std::string bytes;
};

// A line error or a break with no byte ends no read: the reader sees it
// when it looks at the driver after its bound. One with a byte ends the
// read and comes with it.
TEST(PortReaderOrders, LineErrorsAndBreaksAreHanded)
{
    const LineCase cases[] = {
        {"a framing error, no byte", CE_FRAME, ""},
        {"a break, no byte", CE_BREAK, ""},
        {"a break with its null byte", CE_BREAK, std::string(1, '\0')},
        {"an overrun with the bytes that made it", CE_OVERRUN, "OK"},
    };
    for (const LineCase& line : cases) {
        SCOPED_TRACE(line.name);
        ReaderFixture fixture;
        ASSERT_TRUE(fixture.ReadsReach(1));
        fixture.driver.Arrive(line.bytes, line.lineErrors);
        const ReaderNews news = fixture.Collect([&](const ReaderNews& n) {
            return n.lineErrors != 0 && n.bytes.size() >= line.bytes.size();
        });
        EXPECT_EQ(news.lineErrors, line.lineErrors);
        EXPECT_EQ(std::string(news.bytes.begin(), news.bytes.end()), line.bytes);
        EXPECT_FALSE(news.lostError);
    }
}

// The owner is told once until it takes; then again for what comes next.
TEST(PortReaderOrders, TheOwnerIsToldOnceUntilItTakes)
{
    ReaderFixture fixture;
    fixture.driver.Arrive("A");
    ASSERT_TRUE(fixture.ReadsReach(2));
    fixture.driver.Arrive("B");
    ASSERT_TRUE(fixture.ReadsReach(3));
    EXPECT_EQ(fixture.announcements, 1);
    EXPECT_EQ(fixture.reader->Take().bytes.size(), 2u);
    fixture.driver.Arrive("C");
    ASSERT_TRUE(fixture.ReadsReach(4));
    EXPECT_EQ(fixture.announcements, 2);
}

// Reads that end at once with nothing, over and over, are not asked again
// at once, and never wait longer than the most idle pause between them.
TEST(PortReaderOrders, EmptyRoundsDoNotSpin)
{
    ReaderFixture fixture([](FakeReaderCalls& driver) { driver.ScriptReads({}, Ending::kAbortedAtOnce); });
    ASSERT_TRUE(fixture.ReadsReach(25));
    fixture.reader->Stop();
    std::vector<ULONGLONG> readTimes;
    for (const DriverCall& call : fixture.driver.Calls()) {
        if (call.kind == DriverCall::kRead) {
            readTimes.push_back(call.at);
        }
    }
    EXPECT_GE(readTimes[24] - readTimes[0], 1u + 2 + 3 + 4 + 5 + 6 + 7 + 8 + 9 + 10 + 11 + 12 + 13 + 14 + 15 + 16 +
                                                 17 + 18 + 19 + 20 + 4 * 20);
    for (std::size_t i = 1; i < readTimes.size(); ++i) {
        EXPECT_LE(readTimes[i] - readTimes[i - 1], 20u) << "read " << i;
    }
}

// The moments, on the driver's clock, of the reader's first read: when it
// was asked, cancelled, and last looked at, before the reader moved on.
struct FirstReadMoments {
    ULONGLONG asked = 0;
    std::optional<ULONGLONG> cancelled;
    ULONGLONG lastLookedAt = 0;
};

FirstReadMoments MomentsOfTheFirstRead(const std::vector<DriverCall>& calls)
{
    FirstReadMoments moments;
    const OVERLAPPED* first = calls.front().overlapped;
    moments.asked = calls.front().at;
    for (std::size_t i = 1; i < calls.size() && calls[i].kind != DriverCall::kRead; ++i) {
        if (calls[i].overlapped != first) {
            continue;
        }
        if (calls[i].kind == DriverCall::kCancel && !moments.cancelled) {
            moments.cancelled = calls[i].at;
        }
        if (calls[i].kind == DriverCall::kPoll) {
            moments.lastLookedAt = calls[i].at;
        }
    }
    return moments;
}

struct BoundCase {
    const char* name;
    Ending firstRead;
    ULONGLONG (*gap)(const FirstReadMoments&);
    ULONGLONG expectedMs;
};

// Each bound of the reader, to the millisecond of the driver's clock: a
// read that has not ended is cancelled after 100 ms; an operation
// signalled without a result is given up after 10 ms, before the next is
// asked; a cancelled one that never ends, after a second.
TEST(PortReaderBounds, EachBoundIsKeptToTheMillisecond)
{
    const BoundCase cases[] = {
        {"a read nothing ends is cancelled", Ending::kMissesArrivals,
         [](const FirstReadMoments& m) { return m.cancelled.value_or(0) - m.asked; }, 100},
        {"a result that never comes is given up", Ending::kSignalledWithoutResult,
         [](const FirstReadMoments& m) { return m.lastLookedAt - m.asked; }, 10},
        {"a cancelled read that never ends is given up", Ending::kNeverEnds,
         [](const FirstReadMoments& m) { return m.lastLookedAt - m.cancelled.value_or(0); }, 1000},
    };
    for (const BoundCase& bound : cases) {
        SCOPED_TRACE(bound.name);
        ReaderFixture fixture([&](FakeReaderCalls& driver) { driver.ScriptReads({{bound.firstRead}}); });
        ASSERT_TRUE(fixture.ReadsReach(2));
        fixture.reader->Stop();
        EXPECT_EQ(bound.gap(MomentsOfTheFirstRead(fixture.driver.Calls())), bound.expectedMs);
        EXPECT_FALSE(fixture.driver.Counted().unfinishedReused);
    }
}

// A reply left in the driver when the owner drops the input never reaches
// the owner; what comes after the drop does.
TEST(PortReaderDrop, TheReplyLeftInTheDriverIsDropped)
{
    ReaderFixture fixture([](FakeReaderCalls& driver) {
        driver.ScriptReads({{Ending::kMissesArrivals}});
        driver.HoldWaits();
    });
    fixture.driver.WaitUntilHeld();
    fixture.driver.Arrive("OK");
    EXPECT_EQ(fixture.reader->DropDriverInput(), 0u);
    fixture.driver.Arrive("PONG");
    fixture.driver.ReleaseWaits();
    EXPECT_EQ(fixture.CollectBytes(4), "PONG");
}

// A reader whose first read, of one byte, ends with nothing once the owner
// has said it waits for `expected` bytes: every read after it asks for
// them. Those reads go as `reads` says.
std::unique_ptr<ReaderFixture> ExpectingFixture(std::size_t expected, Ending reads)
{
    auto fixture = std::make_unique<ReaderFixture>([reads](FakeReaderCalls& driver) {
        driver.ScriptReads({{Ending::kAbortedAtOnce}}, reads);
        driver.HoldWaits();
    });
    fixture->driver.WaitUntilHeld();
    fixture->reader->ExpectBytes(expected);
    fixture->driver.ReleaseWaits();
    EXPECT_TRUE(fixture->ReadsReach(2));
    return fixture;
}

std::vector<DWORD> ReadSizes(const std::vector<DriverCall>& calls)
{
    std::vector<DWORD> sizes;
    for (const DriverCall& call : calls) {
        if (call.kind == DriverCall::kRead) {
            sizes.push_back(call.size);
        }
    }
    return sizes;
}

// The owner's count makes a reply one read and one announcement, not one a
// byte: under wine each read is a round of its server. After a reply
// handed whole, the next read waits for the owner's write and asks for the
// length the owner then expects.
TEST(PortReaderExpects, AReplyOfTheLengthTheOwnerWaitsForIsOneRead)
{
    const auto fixture = ExpectingFixture(4, Ending::kBehaves);
    fixture->driver.Arrive("PONG");
    EXPECT_EQ(fixture->CollectBytes(4), "PONG");
    EXPECT_EQ(fixture->announcements, 1);
    fixture->reader->ExpectBytes(2);
    fixture->reader->OwnerWrote();
    ASSERT_TRUE(fixture->ReadsReach(3));
    EXPECT_EQ(ReadSizes(fixture->driver.Calls()), (std::vector<DWORD>{1, 4, 2}));
    EXPECT_LT(fixture->driver.Now(), 100U) << "the read waited out its bound, not the write";
    fixture->driver.Arrive("OK");
    EXPECT_EQ(fixture->CollectBytes(6), "PONGOK");
    EXPECT_EQ(fixture->driver.Counted().cancels, 0);
}

struct PartCase {
    const char* name;
    std::function<void(PortReader&)> owner;  // while the read holds the first part of a reply
    std::string after;                       // what comes from the line after the owner's call
    std::string handed;
    bool boundWaited;
};

// Part of a reply whose rest never comes is handed after the read's bound.
// A drop ends the read and drops what it holds, which came before the
// drop: only what comes after it is handed.
TEST(PortReaderExpects, AReadHoldingPartOfAReply)
{
    const PartCase cases[] = {
        {"the rest never comes", [](PortReader&) {}, "", "PO", true},
        {"the owner drops the input", [](PortReader& reader) { EXPECT_EQ(reader.DropDriverInput(), 0u); }, "OK!!",
         "OK!!", false},
    };
    for (const PartCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto fixture = ExpectingFixture(4, Ending::kFillsAsTheyCome);
        fixture->driver.Arrive("PO");
        c.owner(*fixture->reader);
        fixture->driver.Arrive(c.after);
        EXPECT_EQ(fixture->CollectBytes(c.handed.size()), c.handed);
        EXPECT_EQ(fixture->driver.Now() >= 100, c.boundWaited) << fixture->driver.Now();
        fixture->reader->Stop();
        EXPECT_FALSE(fixture->driver.Counted().unfinishedReused);
    }
}

// While the reader waits for the owner's write after a whole reply, bytes
// that come unasked wait the read's bound at most, and a drop is served at
// once, with no read to end.
TEST(PortReaderExpects, AfterAWholeReplyNothingWaitsLongerThanTheBound)
{
    {
        SCOPED_TRACE("bytes come unasked");
        const auto fixture = ExpectingFixture(2, Ending::kBehaves);
        fixture->driver.Arrive("OK");
        EXPECT_EQ(fixture->CollectBytes(2), "OK");
        fixture->driver.Arrive("FE");
        EXPECT_EQ(fixture->CollectBytes(4), "OKFE");
        EXPECT_GE(fixture->driver.Now(), 100U);
    }
    {
        SCOPED_TRACE("the owner drops the input");
        const auto fixture = ExpectingFixture(2, Ending::kBehaves);
        fixture->driver.Arrive("OK");
        EXPECT_EQ(fixture->CollectBytes(2), "OK");
        EXPECT_EQ(fixture->reader->DropDriverInput(), 0u);
        EXPECT_LT(fixture->driver.Now(), 100U);
        EXPECT_EQ(fixture->driver.Counted().cancels, 0);
    }
}

struct LossCase {
    const char* name;
    std::function<void(FakeReaderCalls&)> script;
    DWORD error;
};

// A device that fails is reported once, with the system's reason, and the
// reader asks nothing more of it.
TEST(PortReaderLoss, AFailingDeviceIsReportedAndLeftAlone)
{
    const LossCase cases[] = {
        {"a read refused at once (the other end of a pty closed)",
         [](FakeReaderCalls& d) { d.ScriptReads({{Ending::kFails, ERROR_BROKEN_PIPE}}); }, ERROR_BROKEN_PIPE},
        {"a read that ends failed",
         [](FakeReaderCalls& d) { d.ScriptReads({{Ending::kFailsLater, ERROR_DEVICE_NOT_CONNECTED}}); },
         ERROR_DEVICE_NOT_CONNECTED},
        {"the driver's state refused",
         [](FakeReaderCalls& d) {
             d.ScriptReads({{Ending::kAbortedAtOnce}});
             d.FailClearCommError(ERROR_ACCESS_DENIED);
         },
         ERROR_ACCESS_DENIED},
        {"the read of what is queued refused",
         [](FakeReaderCalls& d) {
             d.ScriptReads({{Ending::kBehaves}, {Ending::kFails, ERROR_ACCESS_DENIED}});
             d.Arrive("xy");
         },
         ERROR_ACCESS_DENIED},
        {"the read of what is queued ends failed",
         [](FakeReaderCalls& d) {
             d.ScriptReads({{Ending::kBehaves}, {Ending::kFailsLater, ERROR_BAD_COMMAND}});
             d.Arrive("xy");
         },
         ERROR_BAD_COMMAND},
        {"the wait for a read refused",
         [](FakeReaderCalls& d) { d.FailOperationWaits(ERROR_INVALID_HANDLE); }, ERROR_INVALID_HANDLE},
    };
    for (const LossCase& loss : cases) {
        SCOPED_TRACE(loss.name);
        ReaderFixture fixture(loss.script);
        const ReaderNews news = fixture.Collect([](const ReaderNews& n) { return n.lostError.has_value(); });
        ASSERT_TRUE(news.lostError);
        EXPECT_EQ(*news.lostError, loss.error);
        EXPECT_EQ(fixture.announcements, 1);
        const int callsAtLoss = fixture.driver.Counted().calls;
        std::this_thread::sleep_for(50ms);
        EXPECT_EQ(fixture.driver.Counted().calls, callsAtLoss);
        const ULONGLONG beforeDrop = fixture.driver.Now();
        EXPECT_EQ(fixture.reader->DropDriverInput(), 0u);
        EXPECT_EQ(fixture.driver.Now(), beforeDrop) << "a drop waited for a reader that has ended";
        fixture.reader->Stop();  // the reader has ended: this only joins it
        EXPECT_EQ(fixture.driver.Counted().finerTimerAsked, 1);
        EXPECT_EQ(fixture.driver.Counted().finerTimerGivenBack, 1) << "the timer period kept after a loss";
    }
}

struct StopCase {
    const char* name;
    Ending pendingRead;
    ULONGLONG cancelToEndMs;
};

// A stop while a read is pending cancels it and waits for its end, which
// the driver may write until then; a driver that never ends it gets a
// second.
TEST(PortReaderStop, AStopEndsAPendingRead)
{
    const StopCase cases[] = {
        {"a read the cancel ends", Ending::kMissesArrivals, 0},
        {"a read nothing ends: given a second", Ending::kNeverEnds, 1000},
    };
    for (const StopCase& stop : cases) {
        SCOPED_TRACE(stop.name);
        ReaderFixture fixture([&](FakeReaderCalls& d) {
            d.ScriptReads({{stop.pendingRead}});
            d.HoldWaits();
        });
        fixture.driver.WaitUntilHeld();
        fixture.reader->Stop();
        const FirstReadMoments moments = MomentsOfTheFirstRead(fixture.driver.Calls());
        ASSERT_TRUE(moments.cancelled);
        EXPECT_EQ(moments.lastLookedAt - *moments.cancelled, stop.cancelToEndMs);
        const FakeReaderCalls::Counts counts = fixture.driver.Counted();
        EXPECT_EQ(counts.reads, 1);
        EXPECT_EQ(fixture.reader->Take().lostError, std::nullopt);
        EXPECT_EQ(counts.finerTimerAsked, 1);
        EXPECT_EQ(counts.finerTimerGivenBack, 1) << "the timer period kept after a stop";
    }
}

// The reader asks for the finer timer period as it starts and gives it
// back as it ends; a period the system refuses is not given back.
TEST(PortReaderTimer, AsksForAFinerPeriodAndGivesBackWhatItGot)
{
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "refused" : "granted");
        ReaderFixture fixture([&](FakeReaderCalls& d) {
            if (refused) {
                d.RefuseFinerTimer();
            }
            d.Arrive("ok");
        });
        EXPECT_EQ(fixture.CollectBytes(2), "ok");
        EXPECT_EQ(fixture.driver.Counted().finerTimerAsked, 1);
        EXPECT_EQ(fixture.driver.Counted().finerTimerGivenBack, 0) << "given back while the reader runs";
        fixture.reader->Stop();
        EXPECT_EQ(fixture.driver.Counted().finerTimerGivenBack, refused ? 0 : 1);
    }
}

} // namespace
} // namespace tavex
