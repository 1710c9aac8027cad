#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/AbsoluteRangePredicate.h"
#include "Common/Logging/Logger.h"
#include "Common/Logging/ValueThrottleLoggingTracker.h"
#include "Pipeline/MediaType.h"
#include "Pipeline/PayloadFlows.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tavrin {
namespace pipeline {

// Counts the payloads of one media type per period and over the filter's life, and logs the rates
// when they change by more than one payload per second (at least every 5 seconds). Payloads may come
// from more than one thread (behind a stage that is bypassed at times).
class PayloadsPerSecondMonitoringFilter : public ISharedPayloadFilter {
public:
    static constexpr double kPayloadsPerSecondChangeThreshold = 1.0;
    static constexpr std::chrono::seconds kMaximumLoggingInterval{5};

    // Throws TavrinException for a period above 5 seconds.
    PayloadsPerSecondMonitoringFilter(std::shared_ptr<const environment::ITimeProvider> timeProvider,
                                      std::shared_ptr<logging::Logger> logger, std::vector<std::string> tags,
                                      MediaType mediaType, std::chrono::seconds period);

    void ApplyFilter(SharedPayloadFlow payload, const SharedPayloadSinkHandler& sink) override;
    void Print(std::ostream* stream) const override;

private:
    using TimePoint = environment::ITimeProvider::SteadyClockTimePoint;

    void Count();

    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<logging::Logger> logger_;
    const std::vector<std::string> tags_;
    const MediaType mediaType_;
    const std::chrono::microseconds period_;
    std::mutex mutex_;
    bool started_ = false;
    TimePoint allTimeStart_;
    uint64_t allTimeCount_ = 0;
    TimePoint periodStart_;
    uint64_t periodCount_ = 0;
    logging::ValueThrottleLoggingTracker<double, logging::AbsoluteRangePredicate<double>> tracker_;
};

}  // namespace pipeline
}  // namespace tavrin
