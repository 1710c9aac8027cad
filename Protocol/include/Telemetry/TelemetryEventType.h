/*
 * Names the telemetry events and gives each a readable form for streams, with a fallback that
 * shows the number of a value outside the list.
 */
#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace telemetry {

// The events that producers raise on a notifier; the value indexes the strategy table.
enum class TelemetryEventType : uint64_t {
    // Explicit because the value is an index: renumbering an event points it at another table
    // entry.
    RendererStarted = 0,
    FirstFrameReceived = 1,
    RoundTripTime = 2,
    StallDetected = 3,
    ResumptionDetected = 4,
    OnTimePercentage = 5,
};

inline std::ostream& operator<<(std::ostream& stream, TelemetryEventType value) {
    switch (value) {
        case TelemetryEventType::RendererStarted:
            return stream << "RendererStarted";
        case TelemetryEventType::FirstFrameReceived:
            return stream << "FirstFrameReceived";
        case TelemetryEventType::RoundTripTime:
            return stream << "RoundTripTime";
        case TelemetryEventType::StallDetected:
            return stream << "StallDetected";
        case TelemetryEventType::ResumptionDetected:
            return stream << "ResumptionDetected";
        case TelemetryEventType::OnTimePercentage:
            return stream << "OnTimePercentage";
    }
    // Reached for a value without an enumerator, so 6 ends in "=6]"; the cast picks the integer
    // output instead of this operator again.
    return stream << "[Unknown tavrin::protocol::telemetry::TelemetryEventType=" << static_cast<uint64_t>(value) << "]";
}

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
