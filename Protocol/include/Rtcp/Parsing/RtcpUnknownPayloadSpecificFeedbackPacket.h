#pragma once

#include "Protocol/Rtcp/Parsing/IRtcpPayloadSpecificFeedbackPacket.h"

#include <memory>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// A payload-specific feedback packet of a format without a class of its own: the feedback header as
// read and the control information of that format, written back byte for byte.
class RtcpUnknownPayloadSpecificFeedbackPacket final : public IRtcpPayloadSpecificFeedbackPacket {
public:
    RtcpUnknownPayloadSpecificFeedbackPacket(const RtcpPayloadSpecificFeedbackPacketHeader& header,
                                             std::shared_ptr<const IRtcpPayloadSpecificFeedbackControlInformation> fci);

    void Print(std::ostream* stream) const override;
    RtcpHeader GetRtcpHeader() const override { return header_.header; }
    RtcpPayloadType GetPayloadType() const override { return RtcpPayloadType::kPayloadSpecificFeedback; }
    RtcpMediaSsrcs GetMediaSsrcs() const override { return {&mediaSsrc_, 1}; }
    size_t GetSize() const override { return RtcpPayloadSpecificFeedbackPacketHeader::kLength + fci_->GetSize(); }
    // The length field gives 12 bytes plus the control information's.
    bool VerifyValid(std::ostringstream* errors) const override;

    const RtcpPayloadSpecificFeedbackPacketHeader& GetPayloadSpecificFeedbackPacketHeader() const override {
        return header_;
    }
    const std::shared_ptr<const IRtcpPayloadSpecificFeedbackControlInformation>&
    GetPayloadSpecificFeedbackControlInformation() const override {
        return fci_;
    }

private:
    const RtcpPayloadSpecificFeedbackPacketHeader header_;
    const std::shared_ptr<const IRtcpPayloadSpecificFeedbackControlInformation> fci_;
    const rtp::parsing::RtpSsrc mediaSsrc_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
