#include "Protocol/Telemetry/TelemetryStrategyFactory.h"

#include "Protocol/Telemetry/TelemetryDurationMeasurementStrategy.h"
#include "Protocol/Telemetry/TelemetrySingleEventMetricStrategy.h"

namespace tavrin {
namespace protocol {
namespace telemetry {

StrategyTable TelemetryStrategyFactory::CreateStrategies() const {
    const auto single = [this](TelemetryEventType event, TelemetryTimeSeriesType metric) {
        return std::make_shared<TelemetrySingleEventMetricStrategy>(false, event, metric, metricFactory_,
                                                                    timeProvider_);
    };
    const auto duration = [this](TelemetryEventType start, TelemetryEventType end, TelemetryTimeSeriesType metric) {
        return std::make_shared<TelemetryDurationMeasurementStrategy>(start, end, metric, metricFactory_,
                                                                      timeProvider_);
    };
    const std::shared_ptr<ITelemetryStrategy> timeToFirstFrame =
        duration(TelemetryEventType::RendererStarted, TelemetryEventType::FirstFrameReceived,
                 TelemetryTimeSeriesType::TimeToFirstFrame);
    const std::shared_ptr<ITelemetryStrategy> buffering = duration(
        TelemetryEventType::StallDetected, TelemetryEventType::ResumptionDetected, TelemetryTimeSeriesType::Buffering);
    return StrategyTable{
        {timeToFirstFrame},
        {timeToFirstFrame},
        {single(TelemetryEventType::RoundTripTime, TelemetryTimeSeriesType::RoundTripTime)},
        {single(TelemetryEventType::StallDetected, TelemetryTimeSeriesType::Stalled), buffering},
        {buffering},
        {single(TelemetryEventType::OnTimePercentage, TelemetryTimeSeriesType::OnTimePercentage)},
    };
}

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
