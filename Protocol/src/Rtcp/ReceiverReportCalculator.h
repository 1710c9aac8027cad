#pragma once

#include "Protocol/Rtp/RtpStatisticsRecord.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {

// The receiver-report values of RFC 3550 section 6.4.1 and appendix A.3.
class ReceiverReportCalculator {
public:
    // Expected (with the packets that arrived below the first sequence number) minus received, at
    // least 0; a negative count is reported as a fault.
    static int64_t CalculateLostPacketCount(const std::shared_ptr<rtp::RtpStatisticsRecord>& record);

    // (lost << 8) / expected over the interval since the previous record (none: since the start),
    // 0 when nothing was expected or nothing lost, at most 255.
    static uint8_t CalculateFractionLost(const rtp::RtpStatisticsRecord& record,
                                         const std::shared_ptr<rtp::RtpStatisticsRecord>& previous);

    // The delay since the last SR in units of 1/65536 s, rounded, clamped to 32 bits.
    static uint32_t CalculateDelaySinceLastSenderReport(int64_t elapsedMicroseconds);
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
