/*
 * Checks that a countdown built for a number of connections runs its action on the event that
 * makes up that number, and not again on later ones. The listeners a countdown creates all draw on
 * its one count, so the tests call two of them in turn, then sixteen from threads at once, and
 * last try builds that must be refused.
 */
#include "Webrtc/Master/ReadyCountdown.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace master {
namespace {

TEST(ReadyCountdownTest, RunsTheActionOnceOnTheEventThatCompletesTheSet) {
    struct Case {
        uint64_t connections;
        int events;
        int runs;
    };
    for (const Case& c : std::vector<Case>{{2, 1, 0}, {2, 2, 1}, {2, 5, 1}, {1, 1, 1}, {1, 3, 1}}) {
        int runs = 0;
        ReadyCountdown countdown;
        std::string error;
        ASSERT_TRUE(ReadyCountdown::TryCreate(
            c.connections, [&runs] { ++runs; }, &countdown, &error));
        // Each connection registers its own listener; every event counts, whichever it comes from.
        const auto first = countdown.CreateListener();
        const auto second = countdown.CreateListener();
        // With 2 connections and 5 events the calls go first, second, first, second, first. The
        // action runs on the second call, and the three after it still return true.
        for (int i = 0; i < c.events; ++i) {
            EXPECT_TRUE(i % 2 == 0 ? first() : second());
        }
        EXPECT_EQ(runs, c.runs) << c.connections << " connections, " << c.events << " events";
    }
}

TEST(ReadyCountdownTest, ConcurrentEventsRunTheActionExactlyOnce) {
    std::atomic<int> runs{0};
    ReadyCountdown countdown;
    std::string error;
    ASSERT_TRUE(ReadyCountdown::TryCreate(
        8, [&runs] { ++runs; }, &countdown, &error));
    std::vector<std::thread> threads;
    for (int i = 0; i < 16; ++i) {
        // The listener is created on the test's own thread and moved into the closure, so the
        // calls compete but the creation does not.
        threads.emplace_back([listener = countdown.CreateListener()] { listener(); });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(runs.load(), 1);
}

TEST(ReadyCountdownTest, AnEmptyActionOrNoConnectionFailsTheBuildNotAnEvent) {
    ReadyCountdown countdown;
    std::string error;
    EXPECT_FALSE(ReadyCountdown::TryCreate(2, nullptr, &countdown, &error));
    EXPECT_EQ(error, "A readiness set needs an action");
    EXPECT_FALSE(ReadyCountdown::TryCreate(
        0, [] {}, &countdown, &error));
    EXPECT_EQ(countdown.remainingEvents, nullptr);
}

}  // namespace
}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
