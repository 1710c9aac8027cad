#pragma once

#include "Protocol/Rtcp/Parsing/IRtcpApplicationLayerFeedbackControlInformation.h"
#include "Protocol/Rtp/Parsing/RtpSsrc.h"

#include <array>
#include <cstdint>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// A receiver estimated maximum bit rate (application-layer feedback "REMB",
// draft-alvestrand-rmcat-remb): the identifier, one word of the number of SSRCs, a 6-bit exponent and
// an 18-bit mantissa, then the SSRCs the estimate applies to. The SSRCs held are those the length
// field gives; NumberOfSsrc is kept as read.
class RtcpReceiverEstimatedMaximumBitRate final : public IRtcpApplicationLayerFeedbackControlInformation {
public:
    static constexpr size_t kFixedLength = 8;
    static constexpr std::array<char, 4> kUniqueIdentifier{{'R', 'E', 'M', 'B'}};

    RtcpReceiverEstimatedMaximumBitRate(const std::array<char, 4>& uniqueIdentifier, uint32_t numSsrcAndTbr,
                                        std::vector<rtp::parsing::RtpSsrc> mediaSsrcs)
        : uniqueIdentifier_(uniqueIdentifier), numSsrcAndTbr_(numSsrcAndTbr), mediaSsrcs_(std::move(mediaSsrcs)) {}

    void Print(std::ostream* stream) const override;
    size_t GetSize() const override { return kFixedLength + 4 * mediaSsrcs_.size(); }
    // Always true; an identifier other than "REMB" (only one built here can have it) is reported.
    bool VerifyValid(std::ostringstream* errors) const override;
    RtcpApplicationLayerFeedbackType GetApplicationLayerFeedbackType() const override {
        return RtcpApplicationLayerFeedbackType::kReceiverEstimatedMaximumBitRate;
    }

    const std::array<char, 4>& GetUniqueIdentifier() const { return uniqueIdentifier_; }
    uint32_t GetNumSsrcAndTbr() const { return numSsrcAndTbr_; }
    uint8_t GetNumberOfSsrc() const { return static_cast<uint8_t>(numSsrcAndTbr_ >> 24); }
    uint8_t GetMaxTbrExponent() const { return static_cast<uint8_t>(numSsrcAndTbr_ >> 18 & 0x3f); }
    uint32_t GetMantissa() const { return numSsrcAndTbr_ & 0x3ffff; }
    // Mantissa x 2^exponent bits per second, saturated at the largest uint64_t.
    uint64_t GetBitRate() const;
    const std::vector<rtp::parsing::RtpSsrc>& GetMediaSsrcs() const { return mediaSsrcs_; }

private:
    const std::array<char, 4> uniqueIdentifier_;
    const uint32_t numSsrcAndTbr_;
    const std::vector<rtp::parsing::RtpSsrc> mediaSsrcs_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
