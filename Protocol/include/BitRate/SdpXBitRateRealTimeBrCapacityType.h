/*
 * Numbers the tuning keys of one strategy, pairs them in a table with an integer, a floating-point
 * number or a duration, and prints both keys and values. The table is unordered, so walking it
 * gives the entries in no fixed order. Nothing in the types ties a key to one kind of value: a
 * reader must ask for the alternative that is held, since std::get throws std::bad_variant_access
 * for another.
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

// The keys of the "real-time-bit-rate-capacity" parameters of an x-bitrate-strategy line.
enum class SdpXBitRateRealTimeBrCapacityType : uint8_t {
    kFastStartIncreaseMultiplier = 0,
    kIncreaseMultiplier = 1,
    kAboveHigherThresholdMultiplier = 2,
    kAboveMiddleThresholdMultiplier = 3,
    kAboveLowerThresholdMultiplier = 4,
    kInitialSampleCountToIgnore = 5,
    kStartupSampleInterval = 6,
    kExcessiveStartupMultiplier = 7,
    kNormalOperationRealTimeRtt = 8,
    kInitialTargetRealTimeRtt = 9,
    // The top of the uint8_t range, so further keys can continue from 10 without meeting it.
    kUnknown = 255,
};

using RealTimeBrCapacityValue = std::variant<unsigned long, double, std::chrono::milliseconds>;
using RealTimeBrCapacityParameters = std::unordered_map<SdpXBitRateRealTimeBrCapacityType, RealTimeBrCapacityValue>;

inline std::ostream& operator<<(std::ostream& stream, SdpXBitRateRealTimeBrCapacityType value) {
    switch (value) {
        case SdpXBitRateRealTimeBrCapacityType::kFastStartIncreaseMultiplier:
            return stream << "fast-start-increase-multiplier";
        case SdpXBitRateRealTimeBrCapacityType::kIncreaseMultiplier:
            return stream << "increase-multiplier";
        case SdpXBitRateRealTimeBrCapacityType::kAboveHigherThresholdMultiplier:
            return stream << "above-higher-threshold-multiplier";
        case SdpXBitRateRealTimeBrCapacityType::kAboveMiddleThresholdMultiplier:
            return stream << "above-middle-threshold-multiplier";
        case SdpXBitRateRealTimeBrCapacityType::kAboveLowerThresholdMultiplier:
            return stream << "above-lower-threshold-multiplier";
        case SdpXBitRateRealTimeBrCapacityType::kInitialSampleCountToIgnore:
            return stream << "initial-sample-count-to-ignore";
        case SdpXBitRateRealTimeBrCapacityType::kStartupSampleInterval:
            return stream << "startup-sample-interval";
        case SdpXBitRateRealTimeBrCapacityType::kExcessiveStartupMultiplier:
            return stream << "excessive-startup-multiplier";
        case SdpXBitRateRealTimeBrCapacityType::kNormalOperationRealTimeRtt:
            return stream << "normal-operation-real-time-rtt";
        case SdpXBitRateRealTimeBrCapacityType::kInitialTargetRealTimeRtt:
            return stream << "initial-target-real-time-rtt";
        case SdpXBitRateRealTimeBrCapacityType::kUnknown:
            return stream << "unknown";
    }
    // kUnknown has its own name above; a number without an enumerator lands here, 10 giving a text
    // ending in "=10]". The cast goes to unsigned because a uint8_t would be streamed as a
    // character.
    return stream << "[Unknown tavrin::protocol::sdp::SdpXBitRateRealTimeBrCapacityType="
                  << static_cast<unsigned>(value) << "]";
}

// The alias stands for a std type, so argument-dependent lookup does not search this namespace;
// code outside it has to make this operator visible, for instance with a using-declaration.
inline std::ostream& operator<<(std::ostream& stream, const RealTimeBrCapacityValue& value) {
    std::visit(
        [&stream](const auto& held) {
            using Held = std::decay_t<decltype(held)>;
            // Durations need their own branch: in C++17 a plain stream << held would convert the
            // milliseconds back to the variant and call this operator again without end. 250
            // milliseconds print as "250ms".
            if constexpr (std::is_same_v<Held, std::chrono::milliseconds>) {
                stream << held.count() << "ms";
            } else {
                // The stream's own formatting applies, so at the default precision of six digits
                // 1.2345678 prints as 1.23457.
                stream << held;
            }
        },
        value);
    return stream;
}

}  // namespace bitrate
}  // namespace protocol
}  // namespace tavrin
