#pragma once

#include "Protocol/Telemetry/TelemetryMetricValueType.h"
#include "Protocol/Telemetry/TelemetryValue.h"

namespace tavrin {
namespace protocol {
namespace telemetry {

// Turns metrics into the backend's telemetry records.
class TelemetryMetricConverter {
public:
    // The value type that names the value's alternative.
    static TelemetryMetricValueType GetMetricValueTypeEnum(const TelemetryValue& value);
};

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
