#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/Generic/IFactory.h"
#include "Common/Logging/ILogSink.h"
#include "Common/Math/RollingExtremumFactory.h"
#include "Common/Math/ThroughputCalculator.h"
#include "Common/Meta/TypeList.h"

#include <memory>

namespace tavrin {
namespace logging {

class Logger;

// Holds what a statistics-reporting sink is built from. The logging core attaches the sink it
// creates as one of its own sinks (ILogSink), fed by a single thread.
class StatisticsReportingLogSinkFactory {
public:
    using ThroughputCalculatorFactory = generic::IFactory<math::ThroughputCalculator, meta::TypeList<>>;

    StatisticsReportingLogSinkFactory(
        const std::shared_ptr<const math::RollingExtremumFactory>& rollingExtremumFactory,
        const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<const ThroughputCalculatorFactory>& throughputCalculatorFactory,
        const std::shared_ptr<Logger>& logger);

    std::shared_ptr<ILogSink> CreateStatisticsReportingLogSink() const;

private:
    const std::shared_ptr<const math::RollingExtremumFactory> rollingExtremumFactory_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<const ThroughputCalculatorFactory> throughputCalculatorFactory_;
    const std::shared_ptr<Logger> logger_;
};

}  // namespace logging
}  // namespace tavrin
