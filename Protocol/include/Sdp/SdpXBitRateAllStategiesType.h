/*
 * Pairs the settings shared by the bit-rate strategies with their SDP spellings; template code
 * reaches the pairs through SdpEnumTraits by the enum type alone.
 */
#pragma once

#include "Protocol/Sdp/SdpEnumTraits.h"

#include <cstdint>

namespace tavrin {
namespace protocol {
namespace sdp {

// The parameters common to all bit-rate strategies.
enum class SdpXBitRateAllStategiesType : uint8_t {
    kRecordValidityDuration = 0,
    kRttInterval = 1,
    // 255 is the top of uint8_t, so new settings can count on from 2 without meeting it.
    kUnknown = 255,
};

template <>
struct SdpEnumTraits<SdpXBitRateAllStategiesType> {
    static constexpr SdpXBitRateAllStategiesType kUnknown = SdpXBitRateAllStategiesType::kUnknown;
    static constexpr SdpEnumName<SdpXBitRateAllStategiesType> kNames[] = {
        {SdpXBitRateAllStategiesType::kRecordValidityDuration, "record-validity-duration"},
        {SdpXBitRateAllStategiesType::kRttInterval, "rtt-interval"},
        {SdpXBitRateAllStategiesType::kUnknown, "unknown"},
    };
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
