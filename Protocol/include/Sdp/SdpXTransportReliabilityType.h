#pragma once

#include "Protocol/Sdp/SdpEnumTraits.h"

#include <cstdint>

namespace tavrin {
namespace protocol {
namespace sdp {

// Whether an x-transport line asks for a reliable transport.
enum class SdpXTransportReliabilityType : uint8_t {
    kUnreliable = 0,
    kReliable = 1,
    kUnknown = 255,
};

template <>
struct SdpEnumTraits<SdpXTransportReliabilityType> {
    static constexpr SdpXTransportReliabilityType kUnknown = SdpXTransportReliabilityType::kUnknown;
    static constexpr SdpEnumName<SdpXTransportReliabilityType> kNames[] = {
        {SdpXTransportReliabilityType::kUnreliable, "unreliable"},
        {SdpXTransportReliabilityType::kReliable, "reliable"},
        {SdpXTransportReliabilityType::kUnknown, "unknown"},
    };
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
