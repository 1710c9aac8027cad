#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// One TMMBR entry (RFC 5104 section 4.2.1.1): the SSRC the request applies to and a word holding the
// MxTBR exponent (bits 31-26), its mantissa (bits 25-9) and the measured overhead (bits 8-0).
struct RtcpTemporaryMaximumMediaStreamBitRateRequestContentEntry {
    static constexpr uint32_t kMaximumMantissa = 0x1ffff;

    uint32_t ssrc = 0;
    uint32_t maxTotalBitRateAndOverhead = 0;

    // The word for a bit rate: the smallest exponent whose mantissa fits 17 bits, the low bits dropped,
    // so the rate encoded is never above the one given.
    static uint32_t EncodeMaxTotalBitRate(uint64_t bitsPerSecond, uint16_t measuredOverhead);
    // Mantissa x 2^exponent, saturating at the largest uint64.
    static uint64_t DecodeMaxTotalBitRate(uint32_t mantissa, unsigned exponent);

    unsigned GetMaxTbrExponent() const { return maxTotalBitRateAndOverhead >> 26; }
    uint32_t GetMantissa() const { return maxTotalBitRateAndOverhead >> 9 & kMaximumMantissa; }
    uint16_t GetMeasureOverhead() const { return static_cast<uint16_t>(maxTotalBitRateAndOverhead & 0x1ff); }
    // In bits per second, saturating.
    uint64_t GetBitRate() const { return DecodeMaxTotalBitRate(GetMantissa(), GetMaxTbrExponent()); }
};

inline bool operator==(const RtcpTemporaryMaximumMediaStreamBitRateRequestContentEntry& a,
                       const RtcpTemporaryMaximumMediaStreamBitRateRequestContentEntry& b) {
    return a.ssrc == b.ssrc && a.maxTotalBitRateAndOverhead == b.maxTotalBitRateAndOverhead;
}

std::ostream& operator<<(std::ostream& stream, const RtcpTemporaryMaximumMediaStreamBitRateRequestContentEntry& entry);

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
