/*
 * Names the bandwidth modifiers in two places that must change together: the kNames table, which
 * pairs values with their SDP text, and the switch that prints them.
 */
#pragma once

#include "Protocol/Sdp/SdpEnumTraits.h"

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace sdp {

// The modifier of a b= line.
enum class SdpBandwidthType : uint8_t {
    kCt = 0,
    kAs = 1,
    kTias = 2,
    kUnknown = 255,
};

template <>
struct SdpEnumTraits<SdpBandwidthType> {
    static constexpr SdpBandwidthType kUnknown = SdpBandwidthType::kUnknown;
    // kUnknown has no entry, so the table pairs no SDP text with it.
    static constexpr SdpEnumName<SdpBandwidthType> kNames[] = {
        {SdpBandwidthType::kCt, "CT"},
        {SdpBandwidthType::kAs, "AS"},
        {SdpBandwidthType::kTias, "TIAS"},
    };
};

inline std::ostream& operator<<(std::ostream& stream, SdpBandwidthType value) {
    switch (value) {
        case SdpBandwidthType::kCt:
            return stream << "CT";
        case SdpBandwidthType::kAs:
            return stream << "AS";
        case SdpBandwidthType::kTias:
            return stream << "TIAS";
        case SdpBandwidthType::kUnknown:
            return stream << "unknown";
    }
    // Widened because a uint8_t would print as a character; a cast value of 3 ends the text with
    // =3].
    return stream << "[Unknown tavrin::protocol::sdp::SdpBandwidthType=" << static_cast<int64_t>(value) << "]";
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
