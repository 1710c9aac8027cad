/*
 * Turns the mantissa and exponent of a REMB into a bit rate that saturates instead of wrapping,
 * and prints the stored fields and the media SSRCs.
 */
#include "Protocol/Rtcp/Parsing/RtcpReceiverEstimatedMaximumBitRate.h"

#include "Common/System/Checks.h"

#include <limits>
#include <string>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

uint64_t RtcpReceiverEstimatedMaximumBitRate::GetBitRate() const {
    const uint64_t mantissa = GetMantissa();
    const unsigned exponent = GetMaxTbrExponent();
    // Zero stays zero whatever the exponent; without this, an exponent of 64 or more would report
    // the maximum rate.
    if (mantissa == 0) {
        return 0;
    }
    // The exponent is tested first because shifting a 64-bit value by 64 or more is undefined. The
    // second test finds mantissas that would lose high bits: exponent 62 allows up to 3, so 4
    // saturates.
    if (exponent >= 64 || mantissa > std::numeric_limits<uint64_t>::max() >> exponent) {
        return std::numeric_limits<uint64_t>::max();
    }
    return mantissa << exponent;
}

bool RtcpReceiverEstimatedMaximumBitRate::VerifyValid(std::ostringstream*) const {
    TAVRIN_DEBUG_ASSERT(uniqueIdentifier_ == kUniqueIdentifier,
                        "Unique identifier [" << std::string(uniqueIdentifier_.begin(), uniqueIdentifier_.end())
                                              << "] is not as expected [REMB]");
    return true;
}

void RtcpReceiverEstimatedMaximumBitRate::Print(std::ostream* stream) const {
    *stream << "RtcpReceiverEstimatedMaximumBitRate[RtcpReceiverEstimatedMaximumBitRateContent[NumSsrcAndTbr=Mantissa="
            << GetMantissa() << ", MaxTbrExponent=" << static_cast<uint32_t>(GetMaxTbrExponent())
            << ", NumberOfSsrc=" << static_cast<uint32_t>(GetNumberOfSsrc()) << ", MediaSsrcs=";
    for (size_t index = 0; index < mediaSsrcs_.size(); ++index) {
        *stream << (index == 0 ? "" : ", ") << mediaSsrcs_[index].GetValue();
    }
    *stream << "]]";
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
