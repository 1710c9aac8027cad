/*
 * Collects bit-rate entries and builds a TMMBR packet from them. AddBitRate returns the builder so
 * that calls can be chained, and the sender SSRC must be set before Build, which derives the
 * header from the finished request.
 */
#include "Protocol/Rtcp/Parsing/RtcpTemporaryMaximumMediaStreamBitRateRequestPacketBuilder.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

RtcpTemporaryMaximumMediaStreamBitRateRequestPacketBuilder&
RtcpTemporaryMaximumMediaStreamBitRateRequestPacketBuilder::AddBitRate(const rtp::parsing::RtpSsrc& ssrc,
                                                                       uint64_t bitsPerSecond) {
    // The rate is encoded as it is added, so any rounding happens here. Adding the same SSRC twice
    // leaves two entries.
    entries_.push_back(
        {ssrc.GetValue(), RtcpTemporaryMaximumMediaStreamBitRateRequestContentEntry::EncodeMaxTotalBitRate(
                              bitsPerSecond, kMeasuredOverhead)});
    return *this;
}

std::shared_ptr<RtcpTemporaryMaximumMediaStreamBitRateRequestPacket>
RtcpTemporaryMaximumMediaStreamBitRateRequestPacketBuilder::Build() const {
    TAVRIN_CHECK_AT_LEVEL(senderSsrc_.has_value(), logging::LogLevel::Warn, "senderSsrc_ needs to be set");
    auto request = std::make_shared<const RtcpTemporaryMaximumMediaStreamBitRateRequest>(entries_);
    RtcpTransportLayerFeedbackPacketHeader header;
    header.header.firstByte = RtcpHeader::kVersion << 6 | request->GetFeedbackMessageType();
    header.header.payloadType = RtcpPayloadType::kTransportLayerFeedback;
    // Two 8-byte entries after the 12-byte header make 28 bytes, and 28 / 4 - 1 = 6.
    header.header.length =
        static_cast<uint16_t>((request->GetSize() + RtcpTransportLayerFeedbackPacketHeader::kLength) / 4 - 1);
    header.senderSsrc.ssrcIdentifier = *senderSsrc_;
    // RFC 5104 leaves the media source field unused in a TMMBR and sets it to 0; the target
    // streams are named by the entries.
    header.mediaSsrc = 0;
    return std::make_shared<RtcpTemporaryMaximumMediaStreamBitRateRequestPacket>(header, std::move(request));
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
