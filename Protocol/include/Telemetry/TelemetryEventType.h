#pragma once

#include <cstdint>

namespace tavrin {
namespace protocol {
namespace telemetry {

enum class TelemetryEventType : uint32_t {
    // Recorded as the RoundTripTime metric, in milliseconds.
    RoundTripTime = 2,
};

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
