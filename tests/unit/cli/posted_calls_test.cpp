#include "cli/host/posted_calls.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace tavex {
namespace {

TEST(PostedCalls, OnlyTheFirstCallAsksForAWakeUntilTheLoopFindsTheQueueEmpty)
{
    PostedCalls posted;
    std::vector<int> ran;
    EXPECT_TRUE(posted.Add([&] { ran.push_back(1); }));
    EXPECT_FALSE(posted.Add([&] { ran.push_back(2); }));
    EXPECT_FALSE(posted.RunWaiting());
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_TRUE(posted.Add([&] { ran.push_back(3); })) << "the queue was found empty: the next call wakes again";
}

// The session's next step is posted from the call that handles a reply: it
// runs in the same wake, after the calls that came before it.
TEST(PostedCalls, ACallPostedByARunningCallRunsInTheSameWakeInItsTurn)
{
    PostedCalls posted;
    std::vector<std::string> ran;
    ASSERT_TRUE(posted.Add([&] {
        ran.push_back("reply");
        EXPECT_FALSE(posted.Add([&] { ran.push_back("step"); })) << "no wake of its own";
    }));
    EXPECT_FALSE(posted.Add([&] { ran.push_back("cancel"); }));
    EXPECT_FALSE(posted.RunWaiting());
    EXPECT_EQ(ran, (std::vector<std::string>{"reply", "cancel", "step"}));
}

// Calls that keep posting calls do not keep the loop to themselves: after its
// bound, a wake leaves the rest for the next one and says so.
TEST(PostedCalls, AWakeRunsABoundedNumberAndAsksForAnotherForTheRest)
{
    PostedCalls posted;
    std::size_t ran = 0;
    std::function<void()> again = [&] {
        ++ran;
        (void)posted.Add(again);
    };
    ASSERT_TRUE(posted.Add(again));
    EXPECT_TRUE(posted.RunWaiting());
    EXPECT_EQ(ran, PostedCalls::kMostCallsPerWake);
    EXPECT_FALSE(posted.Add([&] { ++ran; })) << "the next wake is owed already";
    EXPECT_TRUE(posted.RunWaiting());
    EXPECT_EQ(ran, 2 * PostedCalls::kMostCallsPerWake);
}

TEST(PostedCalls, AWakeThatCouldNotBeSentIsAskedForAgain)
{
    PostedCalls posted;
    ASSERT_TRUE(posted.Add([] {}));
    posted.WakeLost();
    EXPECT_TRUE(posted.Add([] {}));
}

// Another thread posts while the loop runs: the loop, woken only when a call
// asked for it or a wake left calls, runs every call.
TEST(PostedCalls, CallsFromAnotherThreadAllRunOnTheWakesTheyAskedFor)
{
    constexpr int kCalls = 20000;
    PostedCalls posted;
    std::atomic<int> wakes = 0;
    std::atomic<bool> done = false;
    int ran = 0;
    std::thread poster([&] {
        for (int i = 0; i < kCalls; ++i) {
            wakes += posted.Add([&] { ++ran; }) ? 1 : 0;
        }
        done = true;
    });
    int wakesTaken = 0;
    bool more = false;
    while (!done || more || wakesTaken < wakes) {
        if (more || wakesTaken < wakes) {
            wakesTaken += more ? 0 : 1;
            more = posted.RunWaiting();
        } else {
            std::this_thread::yield();
        }
    }
    poster.join();
    EXPECT_EQ(ran, kCalls);
    EXPECT_FALSE(posted.RunWaiting());
}

} // namespace
} // namespace tavex
