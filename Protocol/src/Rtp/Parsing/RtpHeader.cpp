#include "Protocol/Rtp/Parsing/RtpHeader.h"

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

std::ostream& operator<<(std::ostream& stream, const RtpHeader& header) {
    return stream << "RtpHeader[Version=" << static_cast<uint32_t>(header.GetVersion())
                  << ", Extension=" << static_cast<uint32_t>(header.HasExtension())
                  << ", CsrcCount=" << static_cast<uint32_t>(header.GetCsrcCount())
                  << ", Marker=" << static_cast<uint32_t>(header.GetMarker())
                  << ", PayloadType=" << static_cast<uint32_t>(header.GetPayloadType())
                  << ", SequenceNumber=" << header.sequenceNumber << ", Timestamp=" << header.timestamp
                  << ", SsrcIdentifier=" << header.ssrc << "]";
}

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
