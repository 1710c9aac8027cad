#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/AbsoluteRangePredicate.h"
#include "Common/Logging/ILogSink.h"
#include "Common/Logging/StatisticsReportingLogSinkFactory.h"
#include "Common/Logging/ValueThrottleLoggingTracker.h"
#include "Common/Math/IRollingMaximum.h"
#include "Common/Math/IRollingMinimum.h"
#include "Common/Math/RollingExtremumFactory.h"
#include "Common/Math/ThroughputCalculator.h"
#include "Common/Threading/ThreadAsserter.h"

#include <cstdint>
#include <memory>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/optional.hpp>

namespace tavrin {
namespace logging {

class Logger;

// Measures the throughput of formatted log text in bits per second and reports it in the log when
// it moved by more than 1500 bit/s, or once a minute, but at most once a second. Evaluated at most
// every 125 ms of record time. Fed by one thread.
class StatisticsReportingLogSink : public ILogSink {
public:
    static constexpr uint64_t kReportedChangeBitsPerSecond = 1500;
    static constexpr int64_t kMinimumReportIntervalSeconds = 1;
    static constexpr int64_t kMaximumReportIntervalSeconds = 60;
    static constexpr int64_t kEvaluationIntervalMicroseconds = 125000;
    static constexpr double kRollingFactor = 0.5;

    StatisticsReportingLogSink(
        const std::shared_ptr<const math::RollingExtremumFactory>& rollingExtremumFactory,
        const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<const StatisticsReportingLogSinkFactory::ThroughputCalculatorFactory>&
            throughputCalculatorFactory,
        const std::shared_ptr<Logger>& logger);

    void Consume(const ILogRecord& record) override;

private:
    using Tracker = ValueThrottleLoggingTracker<uint64_t, AbsoluteRangePredicate<uint64_t>>;

    threading::ThreadAsserter threadAsserter_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<math::ThroughputCalculator> throughputCalculator_;
    const std::shared_ptr<math::IRollingMaximum<uint64_t>> rollingMaximum_;
    const std::shared_ptr<math::IRollingMinimum<uint64_t>> rollingMinimum_;
    const std::shared_ptr<Logger> logger_;
    const std::unique_ptr<Tracker> tracker_;
    boost::optional<boost::posix_time::ptime> lastEvaluation_;
    boost::optional<uint64_t> minimumSinceReport_;
    boost::optional<uint64_t> maximumSinceReport_;
    uint64_t notReportedCount_ = 0;
};

}  // namespace logging
}  // namespace tavrin
