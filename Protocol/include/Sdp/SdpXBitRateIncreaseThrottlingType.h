/*
 * Names the single increase-throttling setting and its SDP text, in the same traits form as the
 * other strategies' settings.
 */
#pragma once

#include "Protocol/Sdp/SdpEnumTraits.h"

#include <cstdint>

namespace tavrin {
namespace protocol {
namespace sdp {

// The settings of the increase-throttling strategy.
enum class SdpXBitRateIncreaseThrottlingType : uint8_t {
    kAllowedIncMultiplier = 0,
    kUnknown = 255,
};

template <>
struct SdpEnumTraits<SdpXBitRateIncreaseThrottlingType> {
    static constexpr SdpXBitRateIncreaseThrottlingType kUnknown = SdpXBitRateIncreaseThrottlingType::kUnknown;
    // A table even for one setting: code that walks kNames needs no special case, and a second
    // setting is one more row.
    static constexpr SdpEnumName<SdpXBitRateIncreaseThrottlingType> kNames[] = {
        {SdpXBitRateIncreaseThrottlingType::kAllowedIncMultiplier, "allowed-inc-multiplier"},
        {SdpXBitRateIncreaseThrottlingType::kUnknown, "unknown"},
    };
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
