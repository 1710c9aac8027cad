/*
 * Holds the collaborators of the statistics sink, so that callers can create one without knowing
 * its class.
 */
#include "Common/Logging/StatisticsReportingLogSinkFactory.h"

#include "Logging/StatisticsReportingLogSink.h"

namespace tavrin {
namespace logging {

StatisticsReportingLogSinkFactory::StatisticsReportingLogSinkFactory(
    const std::shared_ptr<const math::RollingExtremumFactory>& rollingExtremumFactory,
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<const ThroughputCalculatorFactory>& throughputCalculatorFactory,
    const std::shared_ptr<Logger>& logger)
    : rollingExtremumFactory_(rollingExtremumFactory),
      timeProvider_(timeProvider),
      throughputCalculatorFactory_(throughputCalculatorFactory),
      logger_(logger) {}

// Each call returns a new sink with its own throughput calculator, rolling extrema and logger
// clone; the time provider and the factories are shared between sinks.
std::shared_ptr<ILogSink> StatisticsReportingLogSinkFactory::CreateStatisticsReportingLogSink() const {
    return std::make_shared<StatisticsReportingLogSink>(rollingExtremumFactory_, timeProvider_,
                                                        throughputCalculatorFactory_, logger_);
}

}  // namespace logging
}  // namespace tavrin
