#pragma once

#include <cstdint>

namespace tavrin {
namespace protocol {
namespace telemetry {

enum class TelemetryEventType : uint32_t {
    RendererStarted = 0,
    FirstFrameReceived = 1,
    // Recorded as the RoundTripTime metric, in milliseconds.
    RoundTripTime = 2,
    StallDetected = 3,
    ResumptionDetected = 4,
    OnTimePercentage = 5,
};

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
