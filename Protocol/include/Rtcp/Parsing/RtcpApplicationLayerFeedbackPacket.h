#pragma once

#include "Protocol/Rtcp/Parsing/IRtcpApplicationLayerFeedbackControlInformation.h"
#include "Protocol/Rtcp/Parsing/IRtcpPayloadSpecificFeedbackPacket.h"

#include <memory>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// Application-layer feedback (PSFB, format 15): the feedback header and its message, a REMB or one
// kept as read.
class RtcpApplicationLayerFeedbackPacket final : public IRtcpPayloadSpecificFeedbackPacket {
public:
    RtcpApplicationLayerFeedbackPacket(const RtcpPayloadSpecificFeedbackPacketHeader& header,
                                       std::shared_ptr<const IRtcpApplicationLayerFeedbackControlInformation> fci);

    void Print(std::ostream* stream) const override;
    RtcpHeader GetRtcpHeader() const override { return header_.header; }
    RtcpPayloadType GetPayloadType() const override { return RtcpPayloadType::kPayloadSpecificFeedback; }
    RtcpMediaSsrcs GetMediaSsrcs() const override { return {&mediaSsrc_, 1}; }
    size_t GetSize() const override { return RtcpPayloadSpecificFeedbackPacketHeader::kLength + fci_->GetSize(); }
    // The message keeps its rules, and the length field gives 12 bytes plus the message's.
    bool VerifyValid(std::ostringstream* errors) const override;

    const RtcpPayloadSpecificFeedbackPacketHeader& GetPayloadSpecificFeedbackPacketHeader() const override {
        return header_;
    }
    const std::shared_ptr<const IRtcpPayloadSpecificFeedbackControlInformation>&
    GetPayloadSpecificFeedbackControlInformation() const override {
        return fci_;
    }
    const IRtcpApplicationLayerFeedbackControlInformation& GetApplicationLayerFeedbackControlInformation() const {
        return *applicationLayerFci_;
    }

private:
    const RtcpPayloadSpecificFeedbackPacketHeader header_;
    const IRtcpApplicationLayerFeedbackControlInformation* const applicationLayerFci_;
    const std::shared_ptr<const IRtcpPayloadSpecificFeedbackControlInformation> fci_;
    const rtp::parsing::RtpSsrc mediaSsrc_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
