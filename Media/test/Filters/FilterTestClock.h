#pragma once

#include "CommonTest/ManualTimerFactory.h"
#include "CommonTest/SettableTimeProvider.h"

#include "Common/Logging/Logger.h"

#include <chrono>
#include <memory>

namespace tavrin {
namespace media {
namespace test {

// The fake clock of one filter test: the filter's time provider, the timers and the clock of the
// log throttles move together. The log clock is one for the whole executable and jumps an hour at
// every new test, so the process-wide throttles of earlier tests never hold a line back.
class FilterTestClock {
public:
    FilterTestClock()
        : saved_(logging::Logger::timeProvider_.exchange(LogClock().get())),
          timeProvider_(std::make_shared<tavrin::test::SettableTimeProvider>(
              LogClock()->GetSteadyClockTimePoint().time_since_epoch().count() + kHour)) {
        LogClock()->Advance(std::chrono::microseconds(kHour));
    }
    ~FilterTestClock() { logging::Logger::timeProvider_.store(saved_); }
    FilterTestClock(const FilterTestClock&) = delete;
    FilterTestClock& operator=(const FilterTestClock&) = delete;

    int64_t Now() const { return timeProvider_->GetSteadyClockTimePoint().time_since_epoch().count(); }

    // Moves every clock; timers that became due fire on the calling thread.
    void Advance(std::chrono::microseconds step) {
        timeProvider_->Advance(step);
        LogClock()->Advance(step);
        timerFactory_->AdvanceBy(step);
    }

    const std::shared_ptr<tavrin::test::SettableTimeProvider>& TimeProvider() const { return timeProvider_; }
    const std::shared_ptr<tavrin::test::ManualTimerFactory>& TimerFactory() const { return timerFactory_; }

private:
    static constexpr int64_t kHour = int64_t{3600} * 1000000;

    static const std::shared_ptr<tavrin::test::SettableTimeProvider>& LogClock() {
        static const auto clock = std::make_shared<tavrin::test::SettableTimeProvider>(
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
                .count() +
            kHour);
        return clock;
    }

    const environment::ITimeProvider* const saved_;
    const std::shared_ptr<tavrin::test::SettableTimeProvider> timeProvider_;
    const std::shared_ptr<tavrin::test::ManualTimerFactory> timerFactory_ =
        std::make_shared<tavrin::test::ManualTimerFactory>();
};

}  // namespace test
}  // namespace media
}  // namespace tavrin
