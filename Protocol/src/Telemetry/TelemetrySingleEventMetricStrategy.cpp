#include "Protocol/Telemetry/TelemetrySingleEventMetricStrategy.h"

#include "Protocol/Telemetry/TelemetryMetricConverter.h"

#include "Common/Environment/ITimeProvider.h"

#include <utility>

namespace tavrin {
namespace protocol {
namespace telemetry {

TelemetrySingleEventMetricStrategy::TelemetrySingleEventMetricStrategy(
    bool keepsPreviousValue, TelemetryEventType eventType, TelemetryTimeSeriesType metricType,
    std::shared_ptr<const TelemetryMetricFactory> metricFactory,
    std::shared_ptr<const environment::ITimeProvider> timeProvider)
    : keepsPreviousValue_(keepsPreviousValue),
      eventType_(eventType),
      metricType_(metricType),
      metricFactory_(std::move(metricFactory)),
      timeProvider_(std::move(timeProvider)) {}

std::optional<TelemetryMetricBuilder> TelemetrySingleEventMetricStrategy::TryCreateMetric(
    const TelemetryEventType& type, const std::optional<TelemetryValue>& value) {
    if (type != eventType_) {
        return std::nullopt;
    }
    TelemetryMetricBuilder builder;
    const auto now = timeProvider_->GetSteadyClockTimePoint();
    builder.timeStamp = now;
    builder.endTime = now;
    builder.metricType = metricType_;
    if (value) {
        builder.valueType = TelemetryMetricConverter::GetMetricValueTypeEnum(*value);
        builder.value = *value;
    }
    builder.previousValue = previousValue_;
    if (keepsPreviousValue_ && value) {
        previousValue_ = *value;
    }
    return builder;
}

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
