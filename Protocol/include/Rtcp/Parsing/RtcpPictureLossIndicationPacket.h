#pragma once

#include "Protocol/Rtcp/Parsing/IRtcpPayloadSpecificFeedbackPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpPictureLossIndication.h"

#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// A picture loss indication (PSFB, format 1, RFC 4585 section 6.3.1): the feedback header alone.
class RtcpPictureLossIndicationPacket final : public IRtcpPayloadSpecificFeedbackPacket {
public:
    static constexpr uint8_t kFeedbackMessageType = 1;

    explicit RtcpPictureLossIndicationPacket(const RtcpPayloadSpecificFeedbackPacketHeader& header);

    void Print(std::ostream* stream) const override;
    RtcpHeader GetRtcpHeader() const override { return header_.header; }
    RtcpPayloadType GetPayloadType() const override { return RtcpPayloadType::kPayloadSpecificFeedback; }
    RtcpMediaSsrcs GetMediaSsrcs() const override { return {&mediaSsrc_, 1}; }
    size_t GetSize() const override { return RtcpPayloadSpecificFeedbackPacketHeader::kLength; }
    // The length field is 2.
    bool VerifyValid(std::ostringstream* errors) const override;

    const RtcpPayloadSpecificFeedbackPacketHeader& GetPayloadSpecificFeedbackPacketHeader() const override {
        return header_;
    }
    // The one picture loss indication every such packet shares.
    const std::shared_ptr<const IRtcpPayloadSpecificFeedbackControlInformation>&
    GetPayloadSpecificFeedbackControlInformation() const override;

private:
    const RtcpPayloadSpecificFeedbackPacketHeader header_;
    const rtp::parsing::RtpSsrc mediaSsrc_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
