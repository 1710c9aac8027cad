#pragma once

namespace tavrin {
namespace protocol {
namespace telemetry {

// Makes the metrics that the telemetry strategies fill.
class TelemetryMetricFactory {
public:
    TelemetryMetricFactory() = default;
};

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
