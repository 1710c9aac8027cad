#pragma once

#include "Protocol/Telemetry/TelemetryMetricFields.h"

namespace tavrin {
namespace protocol {
namespace telemetry {

// A metric on its way: every field starts empty or zero and is written directly.
struct TelemetryMetricBuilder : TelemetryMetricFields {
    TelemetryMetricBuilder() = default;
    TelemetryMetricBuilder(TelemetryMetricBuilder&&) noexcept = default;
    TelemetryMetricBuilder& operator=(TelemetryMetricBuilder&&) noexcept = default;
    TelemetryMetricBuilder(const TelemetryMetricBuilder&) = delete;
    TelemetryMetricBuilder& operator=(const TelemetryMetricBuilder&) = delete;
    ~TelemetryMetricBuilder() = default;
};

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
