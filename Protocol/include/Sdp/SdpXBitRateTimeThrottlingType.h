/*
 * Connects the two time-throttling settings, one for each direction, with the texts that SDP uses
 * for them.
 */
#pragma once

#include "Protocol/Sdp/SdpEnumTraits.h"

#include <cstdint>

namespace tavrin {
namespace protocol {
namespace sdp {

// The settings of the time-throttling strategy.
enum class SdpXBitRateTimeThrottlingType : uint8_t {
    kMinIntervalUp = 0,
    kMinIntervalDown = 1,
    // Not the zero value: 0 is kMinIntervalUp, so a zero-initialized variable reads as that
    // setting and has to be set to kUnknown explicitly.
    kUnknown = 255,
};

template <>
struct SdpEnumTraits<SdpXBitRateTimeThrottlingType> {
    static constexpr SdpXBitRateTimeThrottlingType kUnknown = SdpXBitRateTimeThrottlingType::kUnknown;
    static constexpr SdpEnumName<SdpXBitRateTimeThrottlingType> kNames[] = {
        {SdpXBitRateTimeThrottlingType::kMinIntervalUp, "min-interval-up"},
        {SdpXBitRateTimeThrottlingType::kMinIntervalDown, "min-interval-down"},
        {SdpXBitRateTimeThrottlingType::kUnknown, "unknown"},
    };
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
