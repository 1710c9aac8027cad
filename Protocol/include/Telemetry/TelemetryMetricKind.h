/*
 * Lists the metric kinds and maps each to its lower-case text, with a numbered fallback for a
 * value outside the list.
 */
#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace telemetry {

// The activity a metric belongs to; the printed names are the uploaded ones.
enum class TelemetryMetricKind : uint32_t {
    Ping = 0,
    RealTime = 1,
    Event = 2,
    Https = 3,
    Http = 4,
    HttpBody = 5,
    Rtmp = 6,
    Dash = 7,
    Hls = 8,
};

// Two texts differ from their enumerators by more than case: RealTime gives "real-time" and
// HttpBody gives "http-body".
inline std::ostream& operator<<(std::ostream& stream, TelemetryMetricKind value) {
    switch (value) {
        case TelemetryMetricKind::Ping:
            return stream << "ping";
        case TelemetryMetricKind::RealTime:
            return stream << "real-time";
        case TelemetryMetricKind::Event:
            return stream << "event";
        case TelemetryMetricKind::Https:
            return stream << "https";
        case TelemetryMetricKind::Http:
            return stream << "http";
        case TelemetryMetricKind::HttpBody:
            return stream << "http-body";
        case TelemetryMetricKind::Rtmp:
            return stream << "rtmp";
        case TelemetryMetricKind::Dash:
            return stream << "dash";
        case TelemetryMetricKind::Hls:
            return stream << "hls";
    }
    // Without a default label above, compilers can warn about an enumerator that has no case; a
    // value such as 9 still ends up here and prints its number.
    return stream << "[Unknown tavrin::protocol::telemetry::TelemetryMetricKind=" << static_cast<uint64_t>(value)
                  << "]";
}

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
