#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/Math/ThroughputCalculation.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>

namespace tavrin {
namespace math {

// Byte counters per key whose rates are computed together once a measuring period has passed. Each
// counter starts its period when first updated. No lock: one thread at a time.
template <typename Key>
class ThroughputCalculators {
public:
    using TimePoint = environment::ITimeProvider::SteadyClockTimePoint;

    ThroughputCalculators(int64_t measuringPeriodInMilliseconds,
                          std::shared_ptr<const environment::ITimeProvider> timeProvider)
        : measuringPeriod_(std::chrono::milliseconds(measuringPeriodInMilliseconds)),
          timeProvider_(std::move(timeProvider)) {}

    // Adds to the key's running total; returns the time of the key's last calculation.
    TimePoint UpdateThroughput(const Key& key, uint64_t bytes) {
        auto found = calculators_.find(key);
        if (found == calculators_.end()) {
            found = calculators_.emplace(key, Calculator{timeProvider_->GetSteadyClockTimePoint(), 0, 0}).first;
        }
        found->second.totalBytes += bytes;
        return found->second.lastCalculation;
    }

    // When a whole measuring period has passed since `since`, fills *results with one entry per key
    // (the rate since that key's last calculation, which then moves to now) and returns true.
    bool TryGetThroughputs(const TimePoint& since, std::map<Key, ThroughputCalculation>* results) {
        const auto now = timeProvider_->GetSteadyClockTimePoint();
        if (now - since < measuringPeriod_) {
            return false;
        }
        results->clear();
        for (auto& [key, calculator] : calculators_) {
            ThroughputCalculation calculation;
            calculation.period = now - calculator.lastCalculation;
            calculation.totalBytes = calculator.totalBytes;
            if (calculation.period.count() > 0) {
                calculation.bitsPerSecond =
                    static_cast<double>(calculator.totalBytes - calculator.totalAtLastCalculation) * 8.0 /
                    (static_cast<double>(calculation.period.count()) / 1000000.0);
                calculator.totalAtLastCalculation = calculator.totalBytes;
                calculator.lastCalculation = now;
            }
            results->emplace(key, calculation);
        }
        return true;
    }

private:
    struct Calculator {
        TimePoint lastCalculation;
        uint64_t totalBytes;
        uint64_t totalAtLastCalculation;
    };

    const std::chrono::microseconds measuringPeriod_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    std::map<Key, Calculator> calculators_;
};

}  // namespace math
}  // namespace tavrin
