#pragma once

namespace tavrin {
namespace protocol {
namespace telemetry {

// Turns a metric sample into telemetry metric data (the conversion is the telemetry layer's).
class TelemetryMetricDataEventHandler {
public:
    TelemetryMetricDataEventHandler() = default;
};

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
