#pragma once

#include "CommonTest/SettableTimeProvider.h"

#include <chrono>

namespace tavrin {
namespace test {

// The clock of throttled log statements (Logger::timeProvider_) while the object lives. A site's
// throttle belongs to the process and outlives the test that opened its window, so this clock is
// one for the process and never goes back: each object moves it a day past its last reading and
// past the real steady clock. A test that holds one finds no throttle window in force, whichever
// tests ran before it, in whatever order and however often. A site last passed under this clock
// stays throttled under the real one until the real clock catches up.
class ScopedLogThrottleClock {
public:
    static constexpr std::chrono::hours kPastAnyWindow{24};

    ScopedLogThrottleClock();
    ~ScopedLogThrottleClock();
    ScopedLogThrottleClock(const ScopedLogThrottleClock&) = delete;
    ScopedLogThrottleClock& operator=(const ScopedLogThrottleClock&) = delete;

    void Advance(std::chrono::microseconds step) { Clock().Advance(step); }

    // The process's clock, for a test that reads it through a wrapper of its own.
    static SettableTimeProvider& Clock();

private:
    const environment::ITimeProvider* previous_;
};

}  // namespace test
}  // namespace tavrin
