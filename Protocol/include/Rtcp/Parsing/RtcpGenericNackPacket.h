/*
 * Joins a feedback header and a shared, immutable NACK into one packet that callers can handle
 * through the general RTCP interfaces or, for the entries, through the concrete type.
 */
#pragma once

#include "Protocol/Rtcp/Parsing/IRtcpTransportLayerFeedbackPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpGenericNack.h"
#include "Protocol/Rtcp/Parsing/RtcpTransportLayerFeedbackPacketHeader.h"

#include <memory>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// A generic NACK (RTPFB, format 1): the feedback header and its entries. Its media SSRC list holds
// the media SSRC alone.
class RtcpGenericNackPacket final : public IRtcpTransportLayerFeedbackPacket {
public:
    // The nack must not be null, since GetSize dereferences it unchecked.
    RtcpGenericNackPacket(const RtcpTransportLayerFeedbackPacketHeader& header,
                          std::shared_ptr<const RtcpGenericNack> nack);

    void Print(std::ostream* stream) const override;
    RtcpHeader GetRtcpHeader() const override { return header_.header; }
    RtcpPayloadType GetPayloadType() const override { return RtcpPayloadType::kTransportLayerFeedback; }
    RtcpMediaSsrcs GetMediaSsrcs() const override { return {&mediaSsrc_, 1}; }
    // 12 fixed bytes plus 4 per entry: two entries give 20.
    size_t GetSize() const override { return RtcpTransportLayerFeedbackPacketHeader::kLength + nack_->GetSize(); }
    bool VerifyValid(std::ostringstream* errors) const override;

    const RtcpTransportLayerFeedbackPacketHeader& GetTransportLayerFeedbackPacketHeader() const override {
        return header_;
    }
    const std::shared_ptr<const RtcpGenericNack>& GetFeedbackControlInformationAsNack() const { return nack_; }

    // Returned by value because converting to the base pointer makes a temporary, to which a
    // reference would dangle; GetFeedbackControlInformationAsNack needs no conversion and returns
    // the member itself.
    std::shared_ptr<const IRtcpTransportLayerFeedbackControlInformation> GetFeedbackControlInformation()
        const override {
        return nack_;
    }

private:
    const RtcpTransportLayerFeedbackPacketHeader header_;
    const std::shared_ptr<const RtcpGenericNack> nack_;
    // A member because GetMediaSsrcs hands out its address, so that list must not outlive the
    // packet.
    const rtp::parsing::RtpSsrc mediaSsrc_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
