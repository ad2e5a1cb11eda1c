#include "cli/output/output_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace tavex {
namespace {

ConsoleWrite Out(std::string text) { return {ConsoleStream::Out, std::move(text), WriteKind::Kept, 0}; }
ConsoleWrite Err(std::string text) { return {ConsoleStream::Err, std::move(text), WriteKind::Kept, 0}; }
ConsoleWrite Redraw(std::string text, std::size_t subject = 0)
{
    return {ConsoleStream::Out, std::move(text), WriteKind::Redraw, subject};
}
ConsoleWrite Status(std::string text, std::size_t device = 0)
{
    return {ConsoleStream::Out, std::move(text), WriteKind::Status, RedrawSubject(Redrawn::Status, device)};
}
ConsoleWrite Trace(std::string text) { return {ConsoleStream::Err, std::move(text), WriteKind::Trace, 0}; }

// The texts in the order the queue gives them out.
std::vector<std::string> Drained(OutputQueue& queue)
{
    std::vector<std::string> texts;
    while (!queue.Empty()) {
        texts.push_back(queue.Pop().text);
    }
    return texts;
}

struct QueueCase {
    const char* name;
    std::vector<ConsoleWrite> pushed;
    std::vector<std::string> written;
};

void PrintTo(const QueueCase& c, std::ostream* out) { *out << c.name; }

class OutputQueueOrder : public testing::TestWithParam<QueueCase> {};

TEST_P(OutputQueueOrder, KeepsWhatMustComeOutAndOnlyTheNewestRedraw)
{
    OutputQueue queue;
    for (const ConsoleWrite& write : GetParam().pushed) {
        queue.Push(write);
    }
    EXPECT_EQ(Drained(queue), GetParam().written);
}

INSTANTIATE_TEST_SUITE_P(
    Writes, OutputQueueOrder,
    testing::Values(
        QueueCase{"KeptWritesOfBothStreamsStayInTheirOrder",
                  {Out("status"), Err("message"), Out("end")},
                  {"status", "message", "end"}},
        QueueCase{"ARedrawReplacesTheOneWaiting", {Redraw("10%"), Redraw("20%"), Redraw("30%")}, {"30%"}},
        QueueCase{"ARedrawNeverReplacesAKeptWrite", {Out("status"), Redraw("10%")}, {"status", "10%"}},
        QueueCase{"AKeptWriteKeepsTheRedrawBeforeIt",
                  {Redraw("99%"), Out("\n"), Redraw("100%")},
                  {"99%", "\n", "100%"}},
        QueueCase{"AMessageOnStderrKeepsTheRedrawBeforeIt",
                  {Redraw("40%"), Err("Error"), Redraw("41%")},
                  {"40%", "Error", "41%"}},
        QueueCase{"AnEmptyKeptWriteKeepsTheRedrawBeforeIt", {Redraw("5%"), Out(""), Redraw("6%")}, {"5%", "", "6%"}},
        QueueCase{"EachSubjectKeepsItsNewestRedrawInTheOrderMade",
                  {Redraw("A 10", 0), Redraw("B 10", 1), Redraw("A 11", 0), Redraw("B 11", 1), Redraw("A 12", 0)},
                  {"B 11", "A 12"}},
        QueueCase{"ARedrawBeforeTheLastKeptWriteStaysWhateverComesAfter",
                  {Redraw("A 10", 0), Out("status B"), Redraw("B 10", 1), Redraw("A 11", 0)},
                  {"A 10", "status B", "B 10", "A 11"}}),
    [](const testing::TestParamInfo<QueueCase>& info) { return info.param.name; });

// A reader that has stopped costs one redraw, however many are made.
TEST(OutputQueue, HoldsOneRedrawOfEachSubjectWhileNothingIsTakenOut)
{
    OutputQueue queue;
    queue.Push(Out("table"));
    for (int percent = 0; percent <= 100; ++percent) {
        for (std::size_t device = 0; device < 3; ++device) {
            queue.Push(Redraw(std::to_string(device) + ": " + std::to_string(percent) + "%", device));
        }
    }
    EXPECT_EQ(queue.Size(), 4U);
    EXPECT_EQ(Drained(queue), (std::vector<std::string>{"table", "0: 100%", "1: 100%", "2: 100%"}));
}

// The redraw being written has left the queue: the next one waits behind it
// and is not lost for it.
TEST(OutputQueue, ARedrawTakenOutForWritingIsFollowedByTheNext)
{
    OutputQueue queue;
    queue.Push(Redraw("10%"));
    EXPECT_EQ(queue.Pop().text, "10%");
    queue.Push(Redraw("20%"));
    queue.Push(Redraw("30%"));
    EXPECT_EQ(Drained(queue), std::vector<std::string>{"30%"});
}

// While the reader keeps up, every status and trace line comes out as made,
// and each holds back the redraws before it as a kept write does.
TEST(OutputQueue, KeepsEveryStatusAndTraceLineWhileTheReaderKeepsUp)
{
    OutputQueue queue;
    for (const ConsoleWrite& write : {Status("PONG"), Redraw("10%"), Trace("sent 54 37"), Status("ID"),
                                      Redraw("20%"), Status("Sector")}) {
        queue.Push(write);
    }
    EXPECT_EQ(Drained(queue), (std::vector<std::string>{"PONG", "10%", "sent 54 37", "ID", "20%", "Sector"}));
}

// A lag's worth of kept output waits (an unread end of a long station run):
// from then on each device's status gives way to its next, as a progress
// does, and trace lines between them hold nothing back.
TEST(OutputQueue, FoldsEachDevicesStatusWhileTheReaderLagsBehind)
{
    OutputQueue queue;
    queue.Push(Out(std::string(OutputQueue::kLagBytes, 'k')));
    for (int block = 1; block <= 1000; ++block) {
        for (std::size_t device = 0; device < 2; ++device) {
            const std::string name = std::to_string(device) + ": ";
            queue.Push(Status(name + "Writing Block: " + std::to_string(block), device));
            queue.Push(Redraw(name + std::to_string(block / 10) + "%", RedrawSubject(Redrawn::Progress, device)));
        }
        queue.Push(Trace("sent S2"));
    }
    queue.Push(Out("end"));
    const std::vector<std::string> drained = Drained(queue);
    ASSERT_EQ(drained.size(), 1 + 1000 + 4 + 1);
    const std::vector<std::string> tail(drained.end() - 6, drained.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"0: Writing Block: 1000", "0: 100%", "1: Writing Block: 1000", "1: 100%",
                                              "sent S2", "end"}));
    EXPECT_EQ(std::count(drained.begin(), drained.end(), "sent S2"), 1000);
}

// Past the bound a trace line is dropped; one line counts the dropped and
// says when, where the trace resumes or before the next kept write, or on
// its own once the rest is out. Kept writes are never dropped.
TEST(OutputQueue, DropsTraceLinesPastTheBoundAndSaysHowManyAndWhen)
{
    using namespace std::chrono;
    system_clock::time_point now = system_clock::time_point(hours(24 * 20000) + hours(13) + minutes(5));
    OutputQueue queue([&now] { return now; });
    const std::string line(100, 't');
    std::size_t traced = 0;
    while (queue.WaitingBytes() + line.size() <= OutputQueue::kTraceBoundBytes) {
        queue.Push(Trace(line));
        ++traced;
    }
    for (int dropped = 0; dropped < 3; ++dropped) {
        queue.Push(Trace(line));
        now += milliseconds(1500);
    }
    queue.Push(Status("Writing Block: 9"));  // leaves the count pending
    queue.Push(Out("end"));
    queue.Push(Trace(line));  // over the bound still: counted anew
    EXPECT_LE(queue.WaitingBytes(), OutputQueue::kTraceBoundBytes + 200);

    const std::vector<std::string> drained = Drained(queue);
    ASSERT_EQ(drained.size(), traced + 4);
    EXPECT_EQ(drained[traced], "Writing Block: 9");
    EXPECT_EQ(drained[traced + 1],
              "tavexdl-cli: 3 trace lines dropped from 13:05:00.000 UTC to 13:05:03.000 UTC: the output's reader "
              "fell behind\n");
    EXPECT_EQ(drained[traced + 2], "end");
    EXPECT_EQ(drained[traced + 3],
              "tavexdl-cli: 1 trace line dropped from 13:05:04.500 UTC to 13:05:04.500 UTC: the output's reader "
              "fell behind\n");
    EXPECT_TRUE(queue.Empty());
}

} // namespace
} // namespace tavex
