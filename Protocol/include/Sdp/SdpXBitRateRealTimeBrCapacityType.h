/*
 * Ties ten tuning settings of one bit-rate strategy to their SDP texts. The enum gives code a
 * compact value, and the SdpEnumTraits specialization holds the text for each value plus the
 * fallback kUnknown, so the two have to change together.
 */
#pragma once

#include "Protocol/Sdp/SdpEnumTraits.h"

#include <cstdint>

namespace tavrin {
namespace protocol {
namespace sdp {

// The settings of the real-time-bit-rate-capacity strategy.
enum class SdpXBitRateRealTimeBrCapacityType : uint8_t {
    kFastStartIncreaseMultiplier = 0,
    kIncreaseMultiplier = 1,
    // The three threshold settings run from higher to lower, so 2 is the higher one and 4 the
    // lower.
    kAboveHigherThresholdMultiplier = 2,
    kAboveMiddleThresholdMultiplier = 3,
    kAboveLowerThresholdMultiplier = 4,
    kInitialSampleCountToIgnore = 5,
    kStartupSampleInterval = 6,
    kExcessiveStartupMultiplier = 7,
    kNormalOperationRealTimeRtt = 8,
    kInitialTargetRealTimeRtt = 9,
    kUnknown = 255,
};

template <>
struct SdpEnumTraits<SdpXBitRateRealTimeBrCapacityType> {
    static constexpr SdpXBitRateRealTimeBrCapacityType kUnknown = SdpXBitRateRealTimeBrCapacityType::kUnknown;
    // Rows follow the enumerators' order, but a value is no index here: kUnknown is 255 and sits
    // in row 10. No check in this header compares table and enum, so a setting added above without
    // a row still compiles and simply has no text.
    static constexpr SdpEnumName<SdpXBitRateRealTimeBrCapacityType> kNames[] = {
        {SdpXBitRateRealTimeBrCapacityType::kFastStartIncreaseMultiplier, "fast-start-increase-multiplier"},
        {SdpXBitRateRealTimeBrCapacityType::kIncreaseMultiplier, "increase-multiplier"},
        {SdpXBitRateRealTimeBrCapacityType::kAboveHigherThresholdMultiplier, "above-higher-threshold-multiplier"},
        {SdpXBitRateRealTimeBrCapacityType::kAboveMiddleThresholdMultiplier, "above-middle-threshold-multiplier"},
        {SdpXBitRateRealTimeBrCapacityType::kAboveLowerThresholdMultiplier, "above-lower-threshold-multiplier"},
        {SdpXBitRateRealTimeBrCapacityType::kInitialSampleCountToIgnore, "initial-sample-count-to-ignore"},
        {SdpXBitRateRealTimeBrCapacityType::kStartupSampleInterval, "startup-sample-interval"},
        {SdpXBitRateRealTimeBrCapacityType::kExcessiveStartupMultiplier, "excessive-startup-multiplier"},
        {SdpXBitRateRealTimeBrCapacityType::kNormalOperationRealTimeRtt, "normal-operation-real-time-rtt"},
        {SdpXBitRateRealTimeBrCapacityType::kInitialTargetRealTimeRtt, "initial-target-real-time-rtt"},
        {SdpXBitRateRealTimeBrCapacityType::kUnknown, "unknown"},
    };
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
