#pragma once

#include <cstdint>

namespace tavrin {
namespace protocol {
namespace telemetry {

enum class TelemetryMetricKind : uint32_t {
    Https = 3,
    Http = 4,
    HttpBody = 5,
};

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
