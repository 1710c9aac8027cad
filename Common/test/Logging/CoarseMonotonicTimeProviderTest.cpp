/*
 * Polls the coarse clock next to std::chrono::steady_clock for about 100 ms. Each coarse reading
 * is bracketed by two steady ones, so the ban on running ahead and the limit on lag hold even if
 * the thread is preempted between the calls.
 */
#include "Logging/CoarseMonotonicTimeProvider.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace tavrin {
namespace logging {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

microseconds SteadyNow() {
    return std::chrono::duration_cast<microseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

TEST(CoarseMonotonicTimeProviderTest, ReadsTheSteadyClocksTimebaseBehindByNoMoreThanAFewTicks) {
    const CoarseMonotonicTimeProvider clock;
    // Generous for a loaded machine: a tick is a few milliseconds, a stalled one is taken over.
    constexpr milliseconds kMostBehind{100};
    const microseconds start = SteadyNow();
    const microseconds first = clock.GetSteadyClockTimePoint().time_since_epoch();
    microseconds previous = first;
    microseconds after = start;
    while (after - start < milliseconds(100)) {
        const microseconds before = SteadyNow();
        const microseconds reading = clock.GetSteadyClockTimePoint().time_since_epoch();
        after = SteadyNow();
        ASSERT_LE(reading, after) << "never ahead of the steady clock";
        ASSERT_GT(reading, before - kMostBehind);
        ASSERT_GE(reading, previous) << "monotonic";
        previous = reading;
        std::this_thread::sleep_for(milliseconds(1));
    }
    // Rules out a clock that hardly moves: of the 100 ms or more the loop lasts, at least half
    // must show up as progress between the first and last reading.
    EXPECT_GE(previous - first, milliseconds(50)) << "follows the steady clock at tick resolution";
}

}  // namespace
}  // namespace logging
}  // namespace tavrin
