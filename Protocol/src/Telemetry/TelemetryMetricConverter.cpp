#include "Protocol/Telemetry/TelemetryMetricConverter.h"

#include <array>

namespace tavrin {
namespace protocol {
namespace telemetry {

TelemetryMetricValueType TelemetryMetricConverter::GetMetricValueTypeEnum(const TelemetryValue& value) {
    // By the value's alternative: bool, float, double, unsigned, signed, text, time point.
    static constexpr std::array<TelemetryMetricValueType, std::variant_size_v<TelemetryValue>> kByAlternative = {
        TelemetryMetricValueType::Bool,      TelemetryMetricValueType::Float, TelemetryMetricValueType::Double,
        TelemetryMetricValueType::Uint64,    TelemetryMetricValueType::Int64, TelemetryMetricValueType::String,
        TelemetryMetricValueType::Timestamp,
    };
    return kByAlternative[value.index()];
}

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
