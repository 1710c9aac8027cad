#pragma once

#include "Protocol/Telemetry/TelemetryMessages.h"
#include "Protocol/Telemetry/TelemetryMetricValueType.h"
#include "Protocol/Telemetry/TelemetryValue.h"

#include <memory>
#include <optional>

namespace tavrin {
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace protocol {
namespace telemetry {

class TelemetryMetric;

// Turns metrics into the backend's telemetry records.
class TelemetryMetricConverter {
public:
    // The upload record of the metric; empty for types that are never uploaded and for an unknown value
    // type. A value whose alternative is not the one its value type names throws std::bad_variant_access.
    static std::optional<std::shared_ptr<::telemetry::MetricData>> TryConvertToProtobufMetricData(
        const TelemetryMetric& metric, const std::shared_ptr<const environment::ITimeProvider>& timeProvider);

    // The value type that names the value's alternative.
    static TelemetryMetricValueType GetMetricValueTypeEnum(const TelemetryValue& value);
};

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
