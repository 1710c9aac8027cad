/*
 * Gives the two excessive-round-trip-time settings a number for code and a text for SDP, tied
 * together in an SdpEnumTraits specialization.
 */
#pragma once

#include "Protocol/Sdp/SdpEnumTraits.h"

#include <cstdint>

namespace tavrin {
namespace protocol {
namespace sdp {

// The settings of the excessive-round-trip-time strategy.
enum class SdpXBitRateExcessiveRoundTripTimeType : uint8_t {
    kMultiplier = 0,
    kMinimumValue = 1,
    kUnknown = 255,
};

// Must be declared before the first use that would instantiate SdpEnumTraits for this enum, so it
// belongs in the enum's own header.
template <>
struct SdpEnumTraits<SdpXBitRateExcessiveRoundTripTimeType> {
    static constexpr SdpXBitRateExcessiveRoundTripTimeType kUnknown = SdpXBitRateExcessiveRoundTripTimeType::kUnknown;
    static constexpr SdpEnumName<SdpXBitRateExcessiveRoundTripTimeType> kNames[] = {
        {SdpXBitRateExcessiveRoundTripTimeType::kMultiplier, "multiplier"},
        {SdpXBitRateExcessiveRoundTripTimeType::kMinimumValue, "minimum-value"},
        {SdpXBitRateExcessiveRoundTripTimeType::kUnknown, "unknown"},
    };
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
