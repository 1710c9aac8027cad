/*
 * Packs a bit rate and an overhead into one 32-bit word and turns the rate back into a number. The
 * word holds a 6-bit exponent, a 17-bit mantissa and a 9-bit overhead, from high to low.
 */
#include "Protocol/Rtcp/Parsing/RtcpTemporaryMaximumMediaStreamBitRateRequestContentEntry.h"

#include <limits>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

uint32_t RtcpTemporaryMaximumMediaStreamBitRateRequestContentEntry::EncodeMaxTotalBitRate(uint64_t bitsPerSecond,
                                                                                          uint16_t measuredOverhead) {
    unsigned exponent = 0;
    // Finds the smallest exponent that makes the rate fit; bits shifted out are lost, so the rate
    // rounds down. With a maximum of 131071, 1000001 becomes exponent 3 and mantissa 125000, which
    // decodes to 1000000.
    while ((bitsPerSecond >> exponent) > kMaximumMantissa) {
        ++exponent;
    }
    const auto mantissa = static_cast<uint32_t>(bitsPerSecond >> exponent);
    return exponent << 26 | mantissa << 9 | (measuredOverhead & 0x1ffu);
}

uint64_t RtcpTemporaryMaximumMediaStreamBitRateRequestContentEntry::DecodeMaxTotalBitRate(uint32_t mantissa,
                                                                                          unsigned exponent) {
    // Zero is zero at any exponent, so it must be handled before the overflow test.
    if (mantissa == 0) {
        return 0;
    }
    // Testing the exponent first avoids an undefined shift by 64 or more. Rates too large for 64
    // bits saturate: mantissa 3 with exponent 63 exceeds the limit of 1.
    if (exponent >= 64 || mantissa > std::numeric_limits<uint64_t>::max() >> exponent) {
        return std::numeric_limits<uint64_t>::max();
    }
    return static_cast<uint64_t>(mantissa) << exponent;
}

std::ostream& operator<<(std::ostream& stream, const RtcpTemporaryMaximumMediaStreamBitRateRequestContentEntry& entry) {
    return stream << "TmmbrContentEntry[Ssrc[" << entry.ssrc << "], Mantissa[" << entry.GetMantissa()
                  << "], MaxTbrExponent[" << entry.GetMaxTbrExponent() << "], MeasureOverhead["
                  << entry.GetMeasureOverhead() << "]]";
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
