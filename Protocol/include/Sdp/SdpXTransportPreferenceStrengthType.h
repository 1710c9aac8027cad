#pragma once

#include "Protocol/Sdp/SdpEnumTraits.h"

#include <cstdint>

namespace tavrin {
namespace protocol {
namespace sdp {

// How strongly an x-transport line asks for its candidate type.
enum class SdpXTransportPreferenceStrengthType : uint8_t {
    kPrefer = 0,
    kRequire = 1,
    kUnknown = 255,
};

template <>
struct SdpEnumTraits<SdpXTransportPreferenceStrengthType> {
    static constexpr SdpXTransportPreferenceStrengthType kUnknown = SdpXTransportPreferenceStrengthType::kUnknown;
    static constexpr SdpEnumName<SdpXTransportPreferenceStrengthType> kNames[] = {
        {SdpXTransportPreferenceStrengthType::kPrefer, "prefer"},
        {SdpXTransportPreferenceStrengthType::kRequire, "require"},
        {SdpXTransportPreferenceStrengthType::kUnknown, "unknown"},
    };
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
