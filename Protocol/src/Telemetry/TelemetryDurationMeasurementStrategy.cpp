#include "Protocol/Telemetry/TelemetryDurationMeasurementStrategy.h"

#include "Common/Environment/ITimeProvider.h"

#include <chrono>
#include <utility>
#include <variant>

namespace tavrin {
namespace protocol {
namespace telemetry {

TelemetryDurationMeasurementStrategy::TelemetryDurationMeasurementStrategy(
    TelemetryEventType startEvent, TelemetryEventType endEvent, TelemetryTimeSeriesType metricType,
    std::shared_ptr<const TelemetryMetricFactory> metricFactory,
    std::shared_ptr<const environment::ITimeProvider> timeProvider)
    : startEvent_(startEvent),
      endEvent_(endEvent),
      metricType_(metricType),
      metricFactory_(std::move(metricFactory)),
      timeProvider_(std::move(timeProvider)),
      startTime_(timeProvider_->GetSteadyClockTimePoint()),
      endTime_(startTime_.load()) {}

std::optional<TelemetryMetricBuilder> TelemetryDurationMeasurementStrategy::TryCreateMetric(
    const TelemetryEventType& type, const std::optional<TelemetryValue>& value) {
    if (type == startEvent_) {
        startTime_ = GetFromValueOrReturnCurrentTime(value);
        if (!started_.exchange(true)) {
            idle_ = false;
        }
        return std::nullopt;
    }
    if (type != endEvent_ || idle_.exchange(true)) {
        return std::nullopt;
    }
    const auto endTime = GetFromValueOrReturnCurrentTime(value);
    endTime_ = endTime;
    TelemetryMetricBuilder builder;
    builder.timeStamp = endTime;
    builder.metricType = metricType_;
    builder.valueType = TelemetryMetricValueType::Uint64;
    builder.value = static_cast<uint64_t>((endTime - startTime_.load()).count() / 1000);
    builder.endTime = endTime;
    started_ = false;
    return builder;
}

TelemetryTimePoint TelemetryDurationMeasurementStrategy::GetFromValueOrReturnCurrentTime(
    const std::optional<TelemetryValue>& value) const {
    if (value) {
        if (const auto* time = std::get_if<std::chrono::steady_clock::time_point>(&*value)) {
            return std::chrono::time_point_cast<std::chrono::microseconds>(*time);
        }
    }
    return timeProvider_->GetSteadyClockTimePoint();
}

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
