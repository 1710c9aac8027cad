#pragma once

namespace tavrin {
namespace protocol {
namespace telemetry {

// Turns a log record into telemetry log data (the conversion is the telemetry layer's).
class TelemetryLogEventHandler {
public:
    TelemetryLogEventHandler() = default;
};

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
