#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/Generic/StatisticRecorder.h"
#include "Common/Logging/Logger.h"
#include "Pipeline/PayloadFlows.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tavrin {
namespace pipeline {

// Measures how old each payload is once the rest of the pipeline has taken it: warns (at most once per
// second) above 150 ms and reports minimum, average and maximum once per second.
class ProcessingDurationLoggingPayloadFilter : public ISharedPayloadFilter {
public:
    static constexpr int64_t kThresholdMilliseconds = 150;
    static constexpr std::chrono::microseconds kReportPeriod{1000000};

    ProcessingDurationLoggingPayloadFilter(std::string description, const std::shared_ptr<logging::Logger>& logger,
                                           std::shared_ptr<const environment::ITimeProvider> timeProvider);

    void ApplyFilter(SharedPayloadFlow payload, const SharedPayloadSinkHandler& sink) override;
    void Print(std::ostream* stream) const override { *stream << "ProcessingDurationLoggingPayloadFilter[]"; }

private:
    using TimePoint = environment::ITimeProvider::SteadyClockTimePoint;

    void Measure(const Payload& payload);

    const std::string description_;
    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    tavrin::generic::StatisticRecorder<int64_t> recorder_;
    bool started_ = false;
    TimePoint reportStart_;
    // Throttle of the warning, on the filter's own clock.
    std::optional<TimePoint> lastWarning_;
    uint64_t suppressedWarnings_ = 0;
};

}  // namespace pipeline
}  // namespace tavrin
