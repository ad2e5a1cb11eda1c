#include "cli/station/next_keyboard_rule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavex {
namespace {

enum class Event { Waits, Status, Enter };

// An Enter is for the device when, looking back from it, the board's last
// word is that the device waits: not a status of a download begun since,
// and not another Enter that took that wait already.
bool ForTheDevice(const std::vector<Event>& events, std::size_t enter)
{
    return enter > 0 && events[enter - 1] == Event::Waits;
}

std::string Named(const std::vector<Event>& events)
{
    std::string name;
    for (const Event event : events) {
        name += event == Event::Waits ? "waits " : event == Event::Status ? "status " : "Enter ";
    }
    return name;
}

// Every order of up to six of the board's words and the operator's Enters.
TEST(NextKeyboardRule, AnEnterIsForTheDeviceOnlyRightAfterItSaidItWaits)
{
    std::vector<std::vector<Event>> orders = {{}};
    for (int length = 1; length <= 6; ++length) {
        std::vector<std::vector<Event>> longer;
        for (const std::vector<Event>& order : orders) {
            if (static_cast<int>(order.size()) != length - 1) {
                continue;
            }
            for (const Event next : {Event::Waits, Event::Status, Event::Enter}) {
                longer.push_back(order);
                longer.back().push_back(next);
            }
        }
        orders.insert(orders.end(), longer.begin(), longer.end());
    }
    ASSERT_EQ(orders.size(), 1U + 3 + 9 + 27 + 81 + 243 + 729);
    for (const std::vector<Event>& order : orders) {
        NextKeyboardRule rule;
        for (std::size_t at = 0; at < order.size(); ++at) {
            switch (order[at]) {
            case Event::Waits:
                rule.Waits();
                break;
            case Event::Status:
                rule.DownloadBegan();
                break;
            case Event::Enter:
                EXPECT_EQ(rule.TakeEnter(), ForTheDevice(order, at)) << Named(order) << "at " << at;
                break;
            }
        }
    }
}

// The device's thread takes an Enter handed to it for the wait in progress
// only: one left from before the wait began is dropped, and each counts once.
TEST(NextKeyboardRequest, CountsOnlyAnEnterHandedOverDuringTheWait)
{
    NextKeyboardRequest request;
    request.Request();
    request.WaitBegins();
    EXPECT_FALSE(request.Take()) << "an Enter from before the wait";
    request.Request();
    EXPECT_TRUE(request.Take());
    EXPECT_FALSE(request.Take()) << "one Enter counted twice";
}

} // namespace
} // namespace tavex
