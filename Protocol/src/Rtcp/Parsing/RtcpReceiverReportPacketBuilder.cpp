/*
 * Builds a receiver report whose header is derived from the number of collected blocks; the sender
 * SSRC must be set before Build is called.
 */
#include "Protocol/Rtcp/Parsing/RtcpReceiverReportPacketBuilder.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

std::shared_ptr<RtcpReceiverReportPacket> RtcpReceiverReportPacketBuilder::Build() const {
    TAVRIN_CHECK_AT_LEVEL(senderSsrc_.has_value(), logging::LogLevel::Warn, "senderSsrc_ needs to be set");
    const size_t count = reportBlocks_.size();
    RtcpReceiverReportPacketContent content;
    // Version 2 fills the top two bits and the block count the low five: two blocks give 0x82.
    content.header.firstByte = static_cast<uint8_t>(RtcpHeader::kVersion << 6 | (count % 32));
    content.header.payloadType = RtcpPayloadType::kReceiverReport;
    // Counted in 32-bit words minus one: three blocks give (8 + 72) / 4 - 1 = 19.
    content.header.length = static_cast<uint16_t>(
        (RtcpReceiverReportPacket::kFixedLength + RtcpReportPacketReportBlock::kLength * count) / 4 - 1);
    content.senderSsrc = *senderSsrc_;
    content.reportBlocks.assign(reportBlocks_.begin(), reportBlocks_.end());
    return std::make_shared<RtcpReceiverReportPacket>(std::move(content));
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
