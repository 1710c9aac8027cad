#pragma once

#include "Protocol/Rtcp/Parsing/IRtcpTransportLayerFeedbackPacket.h"

#include <memory>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// A transport-layer feedback packet of a format without a class of its own: the feedback header as
// read and the control information of that format, written back byte for byte.
class RtcpUnknownTransportLayerFeedbackPacket final : public IRtcpTransportLayerFeedbackPacket {
public:
    RtcpUnknownTransportLayerFeedbackPacket(const RtcpTransportLayerFeedbackPacketHeader& header,
                                            std::shared_ptr<const IRtcpTransportLayerFeedbackControlInformation> fci);

    void Print(std::ostream* stream) const override;
    RtcpHeader GetRtcpHeader() const override { return header_.header; }
    RtcpPayloadType GetPayloadType() const override { return RtcpPayloadType::kTransportLayerFeedback; }
    RtcpMediaSsrcs GetMediaSsrcs() const override { return {&mediaSsrc_, 1}; }
    size_t GetSize() const override { return RtcpTransportLayerFeedbackPacketHeader::kLength + fci_->GetSize(); }
    // The length field gives 12 bytes plus the control information's.
    bool VerifyValid(std::ostringstream* errors) const override;

    const RtcpTransportLayerFeedbackPacketHeader& GetTransportLayerFeedbackPacketHeader() const override {
        return header_;
    }
    std::shared_ptr<const IRtcpTransportLayerFeedbackControlInformation> GetFeedbackControlInformation()
        const override {
        return fci_;
    }

private:
    const RtcpTransportLayerFeedbackPacketHeader header_;
    const std::shared_ptr<const IRtcpTransportLayerFeedbackControlInformation> fci_;
    const rtp::parsing::RtpSsrc mediaSsrc_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
