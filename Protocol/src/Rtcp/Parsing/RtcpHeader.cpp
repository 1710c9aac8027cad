/*
 * Formats a header as one line of text for logs and error messages.
 */
#include "Protocol/Rtcp/Parsing/RtcpHeader.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

std::ostream& operator<<(std::ostream& stream, const RtcpHeader& header) {
    // The casts make the small fields print as numbers; a uint8_t would be streamed as a
    // character.
    return stream << "RtcpHeader[Version=" << static_cast<uint32_t>(header.GetVersion())
                  << ", PacketTypeSpecificInformation="
                  << static_cast<uint32_t>(header.GetPacketTypeSpecificInformation())
                  << ", PayloadType=" << header.payloadType << ", Length=" << header.length << "]";
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
