/*
 * Replaces the logger's time provider with one process-wide clock while an object lives and puts
 * back the provider it found, so nested objects must end in reverse order of their creation.
 */
#include "CommonTest/ScopedLogThrottleClock.h"

#include "Common/Logging/Logger.h"

#include <algorithm>

namespace tavrin {
namespace test {
namespace {

int64_t SteadyMicroseconds(std::chrono::steady_clock::time_point time) {
    return std::chrono::duration_cast<std::chrono::microseconds>(time.time_since_epoch()).count();
}

}  // namespace

constexpr std::chrono::hours ScopedLogThrottleClock::kPastAnyWindow;

ScopedLogThrottleClock::ScopedLogThrottleClock() {
    SettableTimeProvider& clock = Clock();
    // The real clock of the statements is the coarse monotonic one, never ahead of steady_clock.
    const int64_t real = SteadyMicroseconds(std::chrono::steady_clock::now());
    const int64_t current = clock.GetSteadyClockTimePoint().time_since_epoch().count();
    // A shared clock 5 hours behind the real one moves 29 hours, one 5 hours ahead moves 24; the
    // maximum with 0 keeps it from going back.
    clock.Advance(std::chrono::microseconds(std::max<int64_t>(real - current, 0)) + kPastAnyWindow);
    previous_ = logging::Logger::timeProvider_.exchange(&clock);
}

ScopedLogThrottleClock::~ScopedLogThrottleClock() {
    logging::Logger::timeProvider_.store(previous_);
}

SettableTimeProvider& ScopedLogThrottleClock::Clock() {
    static SettableTimeProvider clock(SteadyMicroseconds(std::chrono::steady_clock::now()));
    return clock;
}

}  // namespace test
}  // namespace tavrin
