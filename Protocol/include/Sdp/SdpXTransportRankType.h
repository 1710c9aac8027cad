#pragma once

#include "Protocol/Sdp/SdpEnumTraits.h"

#include <cstdint>

namespace tavrin {
namespace protocol {
namespace sdp {

// The rank of an x-transport line among the transports it lists.
enum class SdpXTransportRankType : uint8_t {
    kPrimary = 0,
    kSecondary = 1,
    kTertiary = 2,
    kUnknown = 255,
};

template <>
struct SdpEnumTraits<SdpXTransportRankType> {
    static constexpr SdpXTransportRankType kUnknown = SdpXTransportRankType::kUnknown;
    static constexpr SdpEnumName<SdpXTransportRankType> kNames[] = {
        {SdpXTransportRankType::kPrimary, "primary"},
        {SdpXTransportRankType::kSecondary, "secondary"},
        {SdpXTransportRankType::kTertiary, "tertiary"},
        {SdpXTransportRankType::kUnknown, "unknown"},
    };
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
