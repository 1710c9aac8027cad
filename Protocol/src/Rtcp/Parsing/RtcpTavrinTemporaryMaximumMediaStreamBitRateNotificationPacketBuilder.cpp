/*
 * Assembles a transport-layer feedback packet from the stored entries and two SSRCs. The
 * notification is made first because the header's first byte and length are derived from it; the
 * packet then receives both. The sender and media SSRC must be set before Build is called.
 */
#include "Protocol/Rtcp/Parsing/RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationPacketBuilder.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

std::shared_ptr<RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationPacket>
RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationPacketBuilder::Build() const {
    TAVRIN_CHECK_AT_LEVEL(senderSsrc_.has_value(), logging::LogLevel::Warn, "senderSsrc_ needs to be set");
    TAVRIN_CHECK_AT_LEVEL(mediaSsrc_.has_value(), logging::LogLevel::Warn, "mediaSsrc_ needs to be set");
    auto notification = std::make_shared<const RtcpTavrinTemporaryMaximumMediaStreamBitRateNotification>(entries_);
    RtcpTransportLayerFeedbackPacketHeader header;
    // The version takes the top two bits of the byte and the feedback message type goes into the
    // low bits.
    header.header.firstByte = RtcpHeader::kVersion << 6 | notification->GetFeedbackMessageType();
    header.header.payloadType = RtcpPayloadType::kTransportLayerFeedback;
    // RTCP counts the length in 32-bit words minus one, header included, so 24 bytes in total give
    // 24 / 4 - 1 = 5.
    header.header.length =
        static_cast<uint16_t>((notification->GetSize() + RtcpTransportLayerFeedbackPacketHeader::kLength) / 4 - 1);
    header.senderSsrc.ssrcIdentifier = *senderSsrc_;
    header.mediaSsrc = *mediaSsrc_;
    return std::make_shared<RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationPacket>(header,
                                                                                            std::move(notification));
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
