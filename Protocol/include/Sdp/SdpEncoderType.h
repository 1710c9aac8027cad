#pragma once

#include "Protocol/Sdp/SdpEnumTraits.h"

#include <cstdint>

namespace tavrin {
namespace protocol {
namespace sdp {

// The video encoder an x-mbr line prefers.
enum class SdpEncoderType : uint8_t {
    kDefault = 0,
    kX264 = 1,
    kOpenH264 = 2,
    kUnknown = 255,
};

template <>
struct SdpEnumTraits<SdpEncoderType> {
    static constexpr SdpEncoderType kUnknown = SdpEncoderType::kUnknown;
    static constexpr SdpEnumName<SdpEncoderType> kNames[] = {
        {SdpEncoderType::kDefault, ""},
        {SdpEncoderType::kX264, "x264"},
        {SdpEncoderType::kOpenH264, "OpenH264"},
        {SdpEncoderType::kUnknown, "Unknown"},
    };
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
