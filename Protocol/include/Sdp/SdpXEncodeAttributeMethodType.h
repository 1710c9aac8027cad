/*
 * Defines the x-encode mode, its SDP text and a stream operator for printing it.
 */
#pragma once

#include "Protocol/Sdp/SdpEnumTraits.h"

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace sdp {

// The mode of attribute x-encode.
enum class SdpXEncodeAttributeMethodType : uint8_t {
    kMbr = 0,
    kUnknown = 255,
};

template <>
struct SdpEnumTraits<SdpXEncodeAttributeMethodType> {
    static constexpr SdpXEncodeAttributeMethodType kUnknown = SdpXEncodeAttributeMethodType::kUnknown;
    // kUnknown has no row here, so the text "unknown" is not a listed name.
    static constexpr SdpEnumName<SdpXEncodeAttributeMethodType> kNames[] = {
        {SdpXEncodeAttributeMethodType::kMbr, "mbr"},
    };
};

inline std::ostream& operator<<(std::ostream& stream, SdpXEncodeAttributeMethodType value) {
    switch (value) {
        case SdpXEncodeAttributeMethodType::kMbr:
            return stream << "mbr";
        case SdpXEncodeAttributeMethodType::kUnknown:
            return stream << "unknown";
    }
    // Reached only by a value outside the enumerators: 7 ends in "=7]". The cast matters, as a
    // uint8_t would be streamed as a character.
    return stream << "[Unknown tavrin::protocol::sdp::SdpXEncodeAttributeMethodType=" << static_cast<int64_t>(value)
                  << "]";
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
