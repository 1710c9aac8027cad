/*
 * Builds a sender report from the stored SSRC, sender info and blocks, deriving the header from
 * the block count. Validity is not checked here.
 */
#include "Protocol/Rtcp/Parsing/RtcpSenderReportPacketBuilder.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

std::shared_ptr<RtcpSenderReportPacket> RtcpSenderReportPacketBuilder::Build() const {
    const size_t count = reportBlocks_.size();
    RtcpSenderReportPacketContent content;
    // No blocks give 0x80 and 31 give 0x9f; the modulo keeps larger counts out of the bits above
    // the count.
    content.header.firstByte = static_cast<uint8_t>(RtcpHeader::kVersion << 6 | (count % 32));
    content.header.payloadType = RtcpPayloadType::kSenderReport;
    // Two blocks give (28 + 48) / 4 - 1 = 18.
    content.header.length = static_cast<uint16_t>(
        (RtcpSenderReportPacket::kFixedLength + RtcpReportPacketReportBlock::kLength * count) / 4 - 1);
    content.senderSsrc = senderSsrc_;
    content.senderInfo = senderInfo_;
    content.reportBlocks.assign(reportBlocks_.begin(), reportBlocks_.end());
    return std::make_shared<RtcpSenderReportPacket>(std::move(content));
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
