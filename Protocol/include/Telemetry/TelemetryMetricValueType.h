/*
 * Names the kind of value in a metric by a fixed number and prints it as upper-case text.
 */
#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace telemetry {

// Which alternative of the value a metric carries (not the order of the value's alternatives).
enum class TelemetryMetricValueType : uint64_t {
    // These numbers cannot be taken from the index of a TelemetryValue: Float is 3 here but
    // alternative 1 there, Int64 is 1 here but 4 there.
    Bool = 0,
    Int64 = 1,
    Uint64 = 2,
    Float = 3,
    Double = 4,
    String = 5,
    Timestamp = 6,
};

inline std::ostream& operator<<(std::ostream& stream, TelemetryMetricValueType value) {
    switch (value) {
        case TelemetryMetricValueType::Bool:
            return stream << "BOOL";
        case TelemetryMetricValueType::Int64:
            return stream << "INT64";
        case TelemetryMetricValueType::Uint64:
            return stream << "UINT64";
        case TelemetryMetricValueType::Float:
            return stream << "FLOAT";
        case TelemetryMetricValueType::Double:
            return stream << "DOUBLE";
        case TelemetryMetricValueType::String:
            return stream << "STRING";
        case TelemetryMetricValueType::Timestamp:
            return stream << "TIMESTAMP";
    }
    // Reached only by a number cast to this type from outside 0 to 6. Without the cast to an
    // integer, the stream would choose this same operator again and recurse without end.
    return stream << "[Unknown tavrin::protocol::telemetry::TelemetryMetricValueType=" << static_cast<uint64_t>(value)
                  << "]";
}

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
