#pragma once

#include "Protocol/Rtcp/Parsing/IRtcpPayloadSpecificFeedbackPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpFullIntraRequest.h"

#include <memory>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// A full intra request (PSFB, format 4, RFC 5104 section 4.3.1): the feedback header (its media
// SSRC is 0 on the wire) and its entries, each naming the stream asked for a key frame.
class RtcpFullIntraRequestPacket final : public IRtcpPayloadSpecificFeedbackPacket {
public:
    static constexpr uint8_t kFeedbackMessageType = 4;

    RtcpFullIntraRequestPacket(const RtcpPayloadSpecificFeedbackPacketHeader& header,
                               std::shared_ptr<const RtcpFullIntraRequest> fci);
    RtcpFullIntraRequestPacket(const RtcpPayloadSpecificFeedbackPacketHeader& header,
                               std::vector<RtcpFullIntraRequestEntry> entries);

    void Print(std::ostream* stream) const override;
    RtcpHeader GetRtcpHeader() const override { return header_.header; }
    RtcpPayloadType GetPayloadType() const override { return RtcpPayloadType::kPayloadSpecificFeedback; }
    RtcpMediaSsrcs GetMediaSsrcs() const override { return {&mediaSsrc_, 1}; }
    size_t GetSize() const override { return RtcpPayloadSpecificFeedbackPacketHeader::kLength + request_->GetSize(); }
    // At least one entry, and the length field matches.
    bool VerifyValid(std::ostringstream* errors) const override;

    const RtcpPayloadSpecificFeedbackPacketHeader& GetPayloadSpecificFeedbackPacketHeader() const override {
        return header_;
    }
    const std::shared_ptr<const IRtcpPayloadSpecificFeedbackControlInformation>&
    GetPayloadSpecificFeedbackControlInformation() const override {
        return fci_;
    }
    const std::vector<RtcpFullIntraRequestEntry>& GetEntries() const { return request_->GetEntries(); }

private:
    const RtcpPayloadSpecificFeedbackPacketHeader header_;
    const std::shared_ptr<const RtcpFullIntraRequest> request_;
    const std::shared_ptr<const IRtcpPayloadSpecificFeedbackControlInformation> fci_;
    const rtp::parsing::RtpSsrc mediaSsrc_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
