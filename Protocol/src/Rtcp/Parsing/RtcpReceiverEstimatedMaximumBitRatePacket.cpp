/*
 * Holds a whole REMB packet, its feedback header and listed SSRCs included. The bit rate is worked
 * out from mantissa and exponent on each call, and validity means that the header's length field
 * agrees with the size of the packet.
 */
#include "Protocol/Rtcp/Parsing/RtcpReceiverEstimatedMaximumBitRatePacket.h"

#include "Rtcp/Parsing/RtcpParsingUtilities.h"

#include <limits>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// mediaSsrcs_ gets just the one media SSRC of the header; the SSRCs listed in the message stay
// apart in ssrcs_.
RtcpReceiverEstimatedMaximumBitRatePacket::RtcpReceiverEstimatedMaximumBitRatePacket(
    const RtcpPayloadSpecificFeedbackPacketHeader& header, uint32_t numSsrcAndTbr,
    std::vector<rtp::parsing::RtpSsrc> ssrcs)
    : header_(header),
      numSsrcAndTbr_(numSsrcAndTbr),
      ssrcs_(std::move(ssrcs)),
      mediaSsrcs_{rtp::parsing::RtpSsrc(header.mediaSsrc)} {}

uint64_t RtcpReceiverEstimatedMaximumBitRatePacket::GetBitRate() const {
    const uint64_t mantissa = GetMantissa();
    const unsigned exponent = GetMaxTbrExponent();
    if (mantissa == 0) {
        return 0;
    }
    // Exponent 63 leaves a limit of 1: a mantissa of 1 gives 2^63, while 2 would need a 65th bit
    // and saturates.
    if (exponent >= 64 || mantissa > std::numeric_limits<uint64_t>::max() >> exponent) {
        return std::numeric_limits<uint64_t>::max();
    }
    return mantissa << exponent;
}

bool RtcpReceiverEstimatedMaximumBitRatePacket::VerifyValid(std::ostringstream* errors) const {
    const size_t size = GetSize();
    // 262144 bytes are 65536 words, the most a 16-bit field holding words minus one can state. The
    // limit is tested first, so no larger size reaches the length calculation.
    if (size <= 262144 && header_.header.length == RtcpParsingUtilities::CalculateRtcpLengthFieldFromNumBytes(size)) {
        return true;
    }
    if (errors != nullptr) {
        *errors << "The length field must be consistent with the actual length of the packet. Length field contains ["
                << header_.header.length << "]. Calculated length - 1 is [" << size / 4 - 1 << "].";
    }
    return false;
}

void RtcpReceiverEstimatedMaximumBitRatePacket::Print(std::ostream* stream) const {
    *stream << "RtcpReceiverEstimatedMaximumBitRatePacket[" << header_
            << ", RtcpReceiverEstimatedMaximumBitRate[Mantissa=" << GetMantissa()
            << ", MaxTbrExponent=" << static_cast<uint32_t>(GetMaxTbrExponent())
            << ", NumberOfSsrc=" << static_cast<uint32_t>(GetNumberOfSsrc()) << ", MediaSsrcs[";
    for (size_t index = 0; index < ssrcs_.size(); ++index) {
        *stream << (index == 0 ? "" : ", ") << ssrcs_[index].GetValue();
    }
    *stream << "]]]";
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
