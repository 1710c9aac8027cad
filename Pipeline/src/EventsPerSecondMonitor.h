#pragma once

#include "Common/Environment/ITimeProvider.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace pipeline {

// The average event rate since Start.
class EventsPerSecondMonitor {
public:
    using TimePoint = environment::ITimeProvider::SteadyClockTimePoint;

    explicit EventsPerSecondMonitor(std::shared_ptr<const environment::ITimeProvider> timeProvider)
        : timeProvider_(std::move(timeProvider)) {}

    void Start() {
        start_ = timeProvider_->GetSteadyClockTimePoint();
        count_ = 0;
    }

    void Increment() { ++count_; }

    // Events per second since Start; 0 while no time has passed.
    double CalculateEventsPerSecond() const {
        const double seconds = static_cast<double>((timeProvider_->GetSteadyClockTimePoint() - start_).count()) / 1e6;
        return seconds > 0 ? static_cast<double>(count_) / seconds : 0.0;
    }

private:
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    TimePoint start_;
    uint64_t count_ = 0;
};

}  // namespace pipeline
}  // namespace tavrin
