#pragma once

#include "Common/Environment/ITimeProvider.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <boost/circular_buffer.hpp>

namespace tavrin {
namespace pipeline {

// Samples the event rate at least every interval and keeps the latest samples; each new sample
// yields the calculator's summary of them.
class EventsPerSecondHistoricalMonitor {
public:
    using TimePoint = environment::ITimeProvider::SteadyClockTimePoint;
    using Calculator = std::function<double(const boost::circular_buffer<double>&)>;

    // Throws std::length_error when the capacity is beyond what a circular buffer can hold.
    EventsPerSecondHistoricalMonitor(std::shared_ptr<const environment::ITimeProvider> timeProvider,
                                     Calculator calculator, size_t capacity, std::chrono::microseconds interval)
        : calculator_(std::move(calculator)),
          samples_(capacity),
          timeProvider_(std::move(timeProvider)),
          interval_(interval),
          latestSampleTime_(timeProvider_->GetSteadyClockTimePoint()) {}

    void SetLatestSampleTime(const TimePoint& time) { latestSampleTime_ = time; }

    std::optional<double> IncrementAndCalculate(unsigned long count) {
        total_ += count;
        if (timeProvider_->GetSteadyClockTimePoint() - latestSampleTime_ < interval_) {
            return std::nullopt;
        }
        const TimePoint now = timeProvider_->GetSteadyClockTimePoint();
        const double seconds = static_cast<double>((now - latestSampleTime_).count()) / 1e6;
        if (seconds <= 0) {
            return std::nullopt;
        }
        samples_.push_back(static_cast<double>(total_) / seconds);
        latestSampleTime_ = now;
        total_ = 0;
        return calculator_(samples_);
    }

private:
    const Calculator calculator_;
    boost::circular_buffer<double> samples_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::chrono::microseconds interval_;
    TimePoint latestSampleTime_;
    uint64_t total_ = 0;
};

}  // namespace pipeline
}  // namespace tavrin
