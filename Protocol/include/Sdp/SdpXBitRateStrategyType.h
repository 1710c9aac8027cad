/*
 * Lists the strategies an x-bitrate-strategy line can name and the text of each.
 * SdpXBitRateStrategyAttributeValue wraps this enum in SdpStringEnum as its key, so lines with
 * different enumerators have different keys.
 */
#pragma once

#include "Protocol/Sdp/SdpEnumTraits.h"

#include <cstdint>

namespace tavrin {
namespace protocol {
namespace sdp {

// The bit-rate control strategy an x-bitrate-strategy line configures.
enum class SdpXBitRateStrategyType : uint8_t {
    kAboveAverageRoundTripTime = 0,
    kAvailableBandwidth = 1,
    kAvoidUnnecessaryUnlimitedUpdates = 2,
    kExcessiveRoundTripTime = 3,
    // Its text begins with the whole text of kExcessiveRoundTripTime, so the two can only be told
    // apart by comparing full strings, not prefixes.
    kExcessiveRoundTripTimeHistory = 4,
    kIncreaseThrottling = 5,
    kMaximalTemporaryBitRate = 6,
    kPeakBitRate = 7,
    kRangeLimitation = 8,
    kRealTimeBitRateCapacity = 9,
    kTimeThrottling = 10,
    kSwitchingBitRateThresholds = 11,
    // An ordinary enumerator with a key of its own: a "*" line and a "peak-bit-rate" line differ
    // as keys, 12 against 7.
    kAll = 12,
    kUnknown = 255,
};

template <>
struct SdpEnumTraits<SdpXBitRateStrategyType> {
    static constexpr SdpXBitRateStrategyType kUnknown = SdpXBitRateStrategyType::kUnknown;
    // These texts are what SDP lines carry: an enumerator can be renamed without effect on them,
    // but a changed string no longer matches descriptions written with the old one.
    static constexpr SdpEnumName<SdpXBitRateStrategyType> kNames[] = {
        {SdpXBitRateStrategyType::kAboveAverageRoundTripTime, "above-average-round-trip-time"},
        {SdpXBitRateStrategyType::kAvailableBandwidth, "available-bandwidth"},
        {SdpXBitRateStrategyType::kAvoidUnnecessaryUnlimitedUpdates, "avoid-unnecessary-unlimited-updates"},
        {SdpXBitRateStrategyType::kExcessiveRoundTripTime, "excessive-round-trip-time"},
        {SdpXBitRateStrategyType::kExcessiveRoundTripTimeHistory, "excessive-round-trip-time-history"},
        {SdpXBitRateStrategyType::kIncreaseThrottling, "increase-throttling"},
        {SdpXBitRateStrategyType::kMaximalTemporaryBitRate, "maximal-temporary-bit-rate"},
        {SdpXBitRateStrategyType::kPeakBitRate, "peak-bit-rate"},
        {SdpXBitRateStrategyType::kRangeLimitation, "range-limitation"},
        {SdpXBitRateStrategyType::kRealTimeBitRateCapacity, "real-time-bit-rate-capacity"},
        {SdpXBitRateStrategyType::kTimeThrottling, "time-throttling"},
        {SdpXBitRateStrategyType::kSwitchingBitRateThresholds, "switching-bit-rate-thresholds"},
        {SdpXBitRateStrategyType::kAll, "*"},
        {SdpXBitRateStrategyType::kUnknown, "unknown"},
    };
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
