/*
 * Builds a complete picture loss indication from two SSRCs, filling in every other header field
 * itself.
 */
#include "Protocol/Rtcp/Parsing/RtcpPictureLossIndicationPacketBuilder.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

std::shared_ptr<RtcpPictureLossIndicationPacket> RtcpPictureLossIndicationPacketBuilder::Build() const {
    // Both SSRCs must be set before Build, since they are dereferenced below.
    TAVRIN_CHECK_AT_LEVEL(senderSsrc_.has_value(), logging::LogLevel::Warn, "senderSsrc_ needs to be set");
    TAVRIN_CHECK_AT_LEVEL(mediaSsrc_.has_value(), logging::LogLevel::Warn, "mediaSsrc_ needs to be set");
    RtcpPayloadSpecificFeedbackPacketHeader header;
    // The version takes the top two bits and the format the low five: version 2 and format 1 give
    // 0x81, with the padding bit clear.
    header.header.firstByte = RtcpHeader::kVersion << 6 | RtcpPictureLossIndicationPacket::kFeedbackMessageType;
    header.header.payloadType = RtcpPayloadType::kPayloadSpecificFeedback;
    header.header.length = 2;
    header.senderSsrc = *senderSsrc_;
    header.mediaSsrc = *mediaSsrc_;
    return std::make_shared<RtcpPictureLossIndicationPacket>(header);
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
