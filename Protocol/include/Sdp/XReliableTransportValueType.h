/*
 * Defines the wishes an x-reliable-transport line can carry, with a name table for the string enum
 * and a stream operator for output. The words stand in both places, so a new wish needs an
 * enumerator, a table row and a case.
 */
#pragma once

#include "Protocol/Sdp/SdpEnumTraits.h"

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace sdp {

// The transport wish of attribute x-reliable-transport.
enum class XReliableTransportValueType : int32_t {
    kPrefer = 1,
    kForce = 2,
    // Negative, so the underlying type must stay signed.
    kUnknown = -1,
};

template <>
struct SdpEnumTraits<XReliableTransportValueType> {
    static constexpr XReliableTransportValueType kUnknown = XReliableTransportValueType::kUnknown;
    static constexpr SdpEnumName<XReliableTransportValueType> kNames[] = {
        {XReliableTransportValueType::kPrefer, "prefer"},
        {XReliableTransportValueType::kForce, "force"},
        {XReliableTransportValueType::kUnknown, "unknown"},
    };
};

inline std::ostream& operator<<(std::ostream& stream, XReliableTransportValueType value) {
    switch (value) {
        case XReliableTransportValueType::kPrefer:
            return stream << "prefer";
        case XReliableTransportValueType::kForce:
            return stream << "force";
        case XReliableTransportValueType::kUnknown:
            return stream << "unknown";
    }
    // Reached by a number outside the enumerators, such as 7. The cast is needed because a scoped
    // enum does not convert to an integer by itself.
    return stream << "[Unknown tavrin::protocol::sdp::XReliableTransportValueType=" << static_cast<int64_t>(value)
                  << "]";
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
