#pragma once

#include "Protocol/Rtcp/Parsing/RtcpHeader.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderSsrc.h"

#include <cstddef>
#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// The 12 bytes that start a payload-specific feedback packet (RFC 4585 section 6.1): the common
// header, whose low 5 bits of the first octet are the feedback message type, the sender SSRC and
// the media SSRC.
struct RtcpPayloadSpecificFeedbackPacketHeader {
    static constexpr size_t kLength = 12;

    RtcpHeader header;
    RtcpSenderSsrc senderSsrc;
    uint32_t mediaSsrc = 0;
};

inline std::ostream& operator<<(std::ostream& stream, const RtcpPayloadSpecificFeedbackPacketHeader& header) {
    return stream << "RtcpPayloadSpecificFeedbackHeader[" << header.header << ", " << header.senderSsrc
                  << ", MediaSsrc=" << header.mediaSsrc << "]";
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
