/*
 * Numbers the source attributes of an ssrc line and gives each a text for streaming. Four are
 * known by name; other names share kUnknownAttribute, and SdpSsrcAttributeValue keeps the actual
 * name beside it.
 */
#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace sdp {

// The source attribute that an ssrc line carries.
enum class SdpSsrcAttributeValueType : uint8_t {
    kCname = 0,
    kMsid = 1,
    kMslabel = 2,
    kLabel = 3,
    kUnknownAttribute = 255,
};

inline std::ostream& operator<<(std::ostream& stream, SdpSsrcAttributeValueType value) {
    switch (value) {
        case SdpSsrcAttributeValueType::kCname:
            return stream << "cname";
        case SdpSsrcAttributeValueType::kMsid:
            return stream << "msid";
        case SdpSsrcAttributeValueType::kMslabel:
            return stream << "mslabel";
        case SdpSsrcAttributeValueType::kLabel:
            return stream << "label";
        // A fixed label, not the name read from the line, so this output cannot tell two unknown
        // attributes apart.
        case SdpSsrcAttributeValueType::kUnknownAttribute:
            return stream << "unknown attribute";
    }
    return stream << "[Unknown tavrin::protocol::sdp::SdpSsrcAttributeValueType=" << static_cast<int64_t>(value) << "]";
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
