#pragma once

#include "Protocol/Rtcp/Parsing/IRtcpPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpPayloadSpecificFeedbackPacketHeader.h"

#include <cstdint>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// A receiver estimated maximum bit rate (PSFB, format 15, FCI "REMB", draft-alvestrand-rmcat-remb):
// the number of SSRCs, a 6-bit exponent and an 18-bit mantissa in one word, then the SSRCs the
// estimate applies to. The SSRCs held are those the length field gives; NumberOfSsrc is kept as read.
class RtcpReceiverEstimatedMaximumBitRatePacket final : public IRtcpPacket {
public:
    static constexpr uint8_t kFeedbackMessageType = 15;
    static constexpr size_t kFixedFciLength = 8;

    RtcpReceiverEstimatedMaximumBitRatePacket(const RtcpPayloadSpecificFeedbackPacketHeader& header,
                                              uint32_t numSsrcAndTbr, std::vector<rtp::parsing::RtpSsrc> ssrcs);

    void Print(std::ostream* stream) const override;
    RtcpHeader GetRtcpHeader() const override { return header_.header; }
    RtcpPayloadType GetPayloadType() const override { return RtcpPayloadType::kPayloadSpecificFeedback; }
    // The media SSRC of the feedback header.
    const std::vector<rtp::parsing::RtpSsrc>& GetMediaSsrcs() const override { return mediaSsrcs_; }
    size_t GetSize() const override {
        return RtcpPayloadSpecificFeedbackPacketHeader::kLength + kFixedFciLength + 4 * ssrcs_.size();
    }
    bool VerifyValid(std::ostringstream* errors) const override;

    const RtcpPayloadSpecificFeedbackPacketHeader& GetPayloadSpecificFeedbackPacketHeader() const { return header_; }
    uint32_t GetNumSsrcAndTbr() const { return numSsrcAndTbr_; }
    uint8_t GetNumberOfSsrc() const { return static_cast<uint8_t>(numSsrcAndTbr_ >> 24); }
    uint8_t GetMaxTbrExponent() const { return static_cast<uint8_t>(numSsrcAndTbr_ >> 18 & 0x3f); }
    uint32_t GetMantissa() const { return numSsrcAndTbr_ & 0x3ffff; }
    // Mantissa x 2^exponent bits per second, saturated at the largest uint64_t.
    uint64_t GetBitRate() const;
    const std::vector<rtp::parsing::RtpSsrc>& GetSsrcs() const { return ssrcs_; }

private:
    const RtcpPayloadSpecificFeedbackPacketHeader header_;
    const uint32_t numSsrcAndTbr_;
    const std::vector<rtp::parsing::RtpSsrc> ssrcs_;
    const std::vector<rtp::parsing::RtpSsrc> mediaSsrcs_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
