/*
 * Gives the keys of two throttling strategies their numbers, value types and printed text. A
 * time-throttling value can only be milliseconds and an increase-throttling value only a double,
 * yet each sits in a variant with one alternative, so std::visit and std::get work on it as on a
 * table of mixed values. The type of the key selects the printer.
 */
#pragma once

#include <chrono>
#include <cstdint>
#include <ostream>
#include <unordered_map>
#include <variant>

namespace tavrin {
namespace protocol {
namespace bitrate {

// The keys of the "time-throttling" and "increase-throttling" parameters of x-bitrate-strategy lines.
enum class SdpXBitRateTimeThrottlingType : uint8_t {
    kMinIntervalUp = 0,
    kMinIntervalDown = 1,
    kUnknown = 255,
};

// A separate type from the time-throttling keys although both count from 0, so a key of one cannot
// look up an entry in the other's table.
enum class SdpXBitRateIncreaseThrottlingType : uint8_t {
    kAllowedIncMultiplier = 0,
    kUnknown = 255,
};

using TimeThrottlingParameters =
    std::unordered_map<SdpXBitRateTimeThrottlingType, std::variant<std::chrono::milliseconds>>;
using IncreaseThrottlingParameters = std::unordered_map<SdpXBitRateIncreaseThrottlingType, std::variant<double>>;

inline std::ostream& operator<<(std::ostream& stream, SdpXBitRateTimeThrottlingType value) {
    switch (value) {
        case SdpXBitRateTimeThrottlingType::kMinIntervalUp:
            return stream << "min-interval-up";
        case SdpXBitRateTimeThrottlingType::kMinIntervalDown:
            return stream << "min-interval-down";
        case SdpXBitRateTimeThrottlingType::kUnknown:
            return stream << "unknown";
    }
    // Numbers other than 0, 1 and 255 end here, 2 giving "=2]"; the cast to unsigned keeps the
    // byte from being streamed as a character.
    return stream << "[Unknown tavrin::protocol::sdp::SdpXBitRateTimeThrottlingType=" << static_cast<unsigned>(value)
                  << "]";
}

inline std::ostream& operator<<(std::ostream& stream, SdpXBitRateIncreaseThrottlingType value) {
    switch (value) {
        case SdpXBitRateIncreaseThrottlingType::kAllowedIncMultiplier:
            return stream << "allowed-inc-multiplier";
        case SdpXBitRateIncreaseThrottlingType::kUnknown:
            return stream << "unknown";
    }
    // Here 1 already counts as unnamed and gives "=1]", while the time-throttling printer has a
    // name for it.
    return stream << "[Unknown tavrin::protocol::sdp::SdpXBitRateIncreaseThrottlingType="
                  << static_cast<unsigned>(value) << "]";
}

}  // namespace bitrate
}  // namespace protocol
}  // namespace tavrin
