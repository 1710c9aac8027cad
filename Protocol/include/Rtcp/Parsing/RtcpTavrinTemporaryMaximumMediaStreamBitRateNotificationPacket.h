/*
 * Ties a transport-layer feedback header to a shared list of bit-rate entries and presents them as
 * one packet. Size queries go through to the entries, while header queries are answered from the
 * stored copy. The same entries can be reached by their concrete type or through the general
 * feedback interface.
 */
#pragma once

#include "Protocol/Rtcp/Parsing/IRtcpTransportLayerFeedbackPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpTavrinTemporaryMaximumMediaStreamBitRateNotification.h"

#include <memory>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// The bit-rate notification (RTPFB, format 30): the feedback header and its entries, each naming the
// stream it limits. Its media SSRC list holds the header's media SSRC alone.
class RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationPacket final : public IRtcpTransportLayerFeedbackPacket {
public:
    RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationPacket(
        const RtcpTransportLayerFeedbackPacketHeader& header,
        std::shared_ptr<const RtcpTavrinTemporaryMaximumMediaStreamBitRateNotification> notification);

    void Print(std::ostream* stream) const override;
    RtcpHeader GetRtcpHeader() const override { return header_.header; }
    RtcpPayloadType GetPayloadType() const override { return RtcpPayloadType::kTransportLayerFeedback; }
    RtcpMediaSsrcs GetMediaSsrcs() const override { return {&mediaSsrc_, 1}; }
    // The notification must not be null, as it is dereferenced here. Two entries give 12 + 2 * 12
    // = 36 bytes.
    size_t GetSize() const override {
        return RtcpTransportLayerFeedbackPacketHeader::kLength + notification_->GetSize();
    }
    bool VerifyValid(std::ostringstream* errors) const override;

    const RtcpTransportLayerFeedbackPacketHeader& GetTransportLayerFeedbackPacketHeader() const override {
        return header_;
    }
    const std::shared_ptr<const RtcpTavrinTemporaryMaximumMediaStreamBitRateNotification>&
    GetFeedbackControlInformationAsTavrinTmmbn() const {
        return notification_;
    }

    // Returns a new shared pointer to the base type, so the entries can outlive the packet; the
    // concrete getter above returns a reference to the member, good only while the packet exists.
    std::shared_ptr<const IRtcpTransportLayerFeedbackControlInformation> GetFeedbackControlInformation()
        const override {
        return notification_;
    }

private:
    const RtcpTransportLayerFeedbackPacketHeader header_;
    const std::shared_ptr<const RtcpTavrinTemporaryMaximumMediaStreamBitRateNotification> notification_;
    // Kept as a member so that GetMediaSsrcs has an address to pass that outlasts the call.
    const rtp::parsing::RtpSsrc mediaSsrc_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
