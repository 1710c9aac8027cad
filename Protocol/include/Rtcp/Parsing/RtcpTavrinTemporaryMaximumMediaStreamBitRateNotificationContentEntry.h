#pragma once

#include "Protocol/Rtcp/Parsing/RtcpTemporaryMaximumMediaStreamBitRateLimitationReason.h"
#include "Protocol/Rtcp/Parsing/RtcpTemporaryMaximumMediaStreamBitRateRequestContentEntry.h"

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// One entry of the bit-rate notification (transport-layer feedback format 30): the two words of a
// TMMBN entry (RFC 5104 section 4.2.2.1) and a third whose top 4 bits are the limitation reason; its
// other 28 bits are zero when built and kept as read.
struct RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationContentEntry {
    uint32_t ssrc = 0;
    uint32_t maxTotalBitRateAndOverhead = 0;
    uint32_t limitReasonAndReserved = 0;

    // The entry for a bit rate, encoded as a TMMBR entry encodes it.
    static RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationContentEntry Create(
        uint32_t ssrc, uint64_t bitsPerSecond, uint16_t measuredOverhead,
        RtcpTemporaryMaximumMediaStreamBitRateLimitationReason reason) {
        return {ssrc,
                RtcpTemporaryMaximumMediaStreamBitRateRequestContentEntry::EncodeMaxTotalBitRate(bitsPerSecond,
                                                                                                 measuredOverhead),
                static_cast<uint32_t>(static_cast<uint8_t>(reason) & 0xfu) << 28};
    }

    unsigned GetMaxTbrExponent() const { return maxTotalBitRateAndOverhead >> 26; }
    uint32_t GetMantissa() const {
        return maxTotalBitRateAndOverhead >> 9 &
               RtcpTemporaryMaximumMediaStreamBitRateRequestContentEntry::kMaximumMantissa;
    }
    uint16_t GetMeasureOverhead() const { return static_cast<uint16_t>(maxTotalBitRateAndOverhead & 0x1ff); }
    // In bits per second, saturating.
    uint64_t GetBitRate() const {
        return RtcpTemporaryMaximumMediaStreamBitRateRequestContentEntry::DecodeMaxTotalBitRate(GetMantissa(),
                                                                                                GetMaxTbrExponent());
    }
    // 0 to 15; only 0 to 4 name a reason.
    uint8_t GetTbrLimitReason() const { return static_cast<uint8_t>(limitReasonAndReserved >> 28); }
};

inline bool operator==(const RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationContentEntry& a,
                       const RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationContentEntry& b) {
    return a.ssrc == b.ssrc && a.maxTotalBitRateAndOverhead == b.maxTotalBitRateAndOverhead &&
           a.limitReasonAndReserved == b.limitReasonAndReserved;
}

inline std::ostream& operator<<(std::ostream& stream,
                                const RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationContentEntry& entry) {
    return stream << "TavrinTmmbnContentEntry[Ssrc[" << entry.ssrc << "], Mantissa[" << entry.GetMantissa()
                  << "], MaxTbrExponent[" << entry.GetMaxTbrExponent() << "], MeasureOverhead["
                  << entry.GetMeasureOverhead() << "], TbrLimitReason[" << unsigned{entry.GetTbrLimitReason()} << "]]";
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
