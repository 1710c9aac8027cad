/*
 * Holds the two settings of the switching-bit-rate-thresholds strategy as numbers, with the SDP
 * text of each in the traits below.
 */
#pragma once

#include "Protocol/Sdp/SdpEnumTraits.h"

#include <cstdint>

namespace tavrin {
namespace protocol {
namespace sdp {

// The settings of the switching-bit-rate-thresholds strategy.
enum class SdpXBitRateSwitchingThresholdsType : uint8_t {
    kJumpWindow = 0,
    kNumberOfDowngrades = 1,
    kUnknown = 255,
};

template <>
struct SdpEnumTraits<SdpXBitRateSwitchingThresholdsType> {
    static constexpr SdpXBitRateSwitchingThresholdsType kUnknown = SdpXBitRateSwitchingThresholdsType::kUnknown;
    // The text "unknown" has a row of its own, so a lookup that gives kUnknown does not by itself
    // prove that the text was missing from the table.
    static constexpr SdpEnumName<SdpXBitRateSwitchingThresholdsType> kNames[] = {
        {SdpXBitRateSwitchingThresholdsType::kJumpWindow, "jump-window"},
        {SdpXBitRateSwitchingThresholdsType::kNumberOfDowngrades, "number-of-downgrades"},
        {SdpXBitRateSwitchingThresholdsType::kUnknown, "unknown"},
    };
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
