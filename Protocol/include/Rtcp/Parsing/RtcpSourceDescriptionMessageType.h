/*
 * Names the type octet that opens a source description item and turns it into text for a stream,
 * numbers without a name included.
 */
#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// The item type of a source description item (RFC 3550 section 6.5); 0 ends a chunk's item list.
enum class RtcpSourceDescriptionMessageType : uint8_t {
    kCname = 1,
    kName = 2,
    kEmail = 3,
    kPhone = 4,
    kLoc = 5,
    kTool = 6,
    kNote = 7,
    kPriv = 8,
};

inline std::ostream& operator<<(std::ostream& stream, const RtcpSourceDescriptionMessageType& type) {
    switch (type) {
        case RtcpSourceDescriptionMessageType::kCname:
            return stream << "kCname";
        case RtcpSourceDescriptionMessageType::kName:
            return stream << "kName";
        case RtcpSourceDescriptionMessageType::kEmail:
            return stream << "kEmail";
        case RtcpSourceDescriptionMessageType::kPhone:
            return stream << "kPhone";
        case RtcpSourceDescriptionMessageType::kLoc:
            return stream << "kLoc";
        case RtcpSourceDescriptionMessageType::kTool:
            return stream << "kTool";
        case RtcpSourceDescriptionMessageType::kNote:
            return stream << "kNote";
        case RtcpSourceDescriptionMessageType::kPriv:
            return stream << "kPriv";
    }
    // Reached by a value outside the named ones, since a packet as read casts its type octets to
    // this enum unchecked: octet 9 ends up here and prints as 9. The cast to uint32_t matters,
    // because a uint8_t goes to a stream as a character, so 65 would print as A.
    return stream << "[Unknown tavrin::protocol::rtcp::parsing::RtcpSourceDescriptionMessageType="
                  << static_cast<uint32_t>(type) << "]";
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
