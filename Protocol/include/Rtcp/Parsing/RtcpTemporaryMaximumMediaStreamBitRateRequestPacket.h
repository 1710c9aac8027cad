#pragma once

#include "Protocol/Rtcp/Parsing/IRtcpTransportLayerFeedbackPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpTemporaryMaximumMediaStreamBitRateRequest.h"

#include <memory>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// A TMMBR (RTPFB, format 3; RFC 5104 section 4.2.1): the feedback header and its entries. Its media
// SSRC list holds the header's media SSRC alone; the entries name the streams they limit.
class RtcpTemporaryMaximumMediaStreamBitRateRequestPacket final : public IRtcpTransportLayerFeedbackPacket {
public:
    RtcpTemporaryMaximumMediaStreamBitRateRequestPacket(
        const RtcpTransportLayerFeedbackPacketHeader& header,
        std::shared_ptr<const RtcpTemporaryMaximumMediaStreamBitRateRequest> request);

    void Print(std::ostream* stream) const override;
    RtcpHeader GetRtcpHeader() const override { return header_.header; }
    RtcpPayloadType GetPayloadType() const override { return RtcpPayloadType::kTransportLayerFeedback; }
    RtcpMediaSsrcs GetMediaSsrcs() const override { return {&mediaSsrc_, 1}; }
    size_t GetSize() const override { return RtcpTransportLayerFeedbackPacketHeader::kLength + request_->GetSize(); }
    bool VerifyValid(std::ostringstream* errors) const override;

    const RtcpTransportLayerFeedbackPacketHeader& GetTransportLayerFeedbackPacketHeader() const override {
        return header_;
    }
    const std::shared_ptr<const RtcpTemporaryMaximumMediaStreamBitRateRequest>& GetFeedbackControlInformationAsTmmbr()
        const {
        return request_;
    }

    std::shared_ptr<const IRtcpTransportLayerFeedbackControlInformation> GetFeedbackControlInformation()
        const override {
        return request_;
    }

private:
    const RtcpTransportLayerFeedbackPacketHeader header_;
    const std::shared_ptr<const RtcpTemporaryMaximumMediaStreamBitRateRequest> request_;
    const rtp::parsing::RtpSsrc mediaSsrc_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
