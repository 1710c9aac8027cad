#include "Rtcp/ReceiverReportCalculator.h"

#include "Common/System/Checks.h"

#include <cmath>
#include <limits>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace {

uint64_t ExpectedOf(const rtp::RtpStatisticsRecord& record) {
    return record.expectedPacketCount + record.packetCountBeforeFirstSequenceNumber;
}

}  // namespace

int64_t ReceiverReportCalculator::CalculateLostPacketCount(const std::shared_ptr<rtp::RtpStatisticsRecord>& record) {
    const uint64_t expected = ExpectedOf(*record);
    const int64_t lost = static_cast<int64_t>(expected - record->packetCount);
    TAVRIN_DEBUG_ASSERT(lost >= 0, "Lost packet count [" << lost << "] should not be negative: expectedPacketCount = ["
                                                         << expected << "], packetCountBeforeFirstSequenceNumber = ["
                                                         << record->packetCountBeforeFirstSequenceNumber
                                                         << "], receivedPacketCount = [" << record->packetCount << "]");
    return lost < 0 ? 0 : lost;
}

uint8_t ReceiverReportCalculator::CalculateFractionLost(const rtp::RtpStatisticsRecord& record,
                                                        const std::shared_ptr<rtp::RtpStatisticsRecord>& previous) {
    const int64_t expectedInterval = static_cast<int64_t>(ExpectedOf(record) - (previous ? ExpectedOf(*previous) : 0));
    const int64_t receivedInterval = static_cast<int64_t>(record.packetCount - (previous ? previous->packetCount : 0));
    const int64_t lostInterval = expectedInterval - receivedInterval;
    if (expectedInterval <= 0 || lostInterval <= 0) {
        return 0;
    }
    if (lostInterval >= expectedInterval) {
        return 255;
    }
    // Packet counts stay far below 2^56, so the shift cannot overflow.
    const uint64_t fraction = (static_cast<uint64_t>(lostInterval) << 8) / static_cast<uint64_t>(expectedInterval);
    return static_cast<uint8_t>(fraction > 255 ? 255 : fraction);
}

uint32_t ReceiverReportCalculator::CalculateDelaySinceLastSenderReport(int64_t elapsedMicroseconds) {
    if (elapsedMicroseconds < 1) {
        return 0;
    }
    const double delay = std::round(static_cast<double>(elapsedMicroseconds) / 1000000.0 * 65536.0);
    if (delay >= 4294967295.0) {
        return 0xffffffffu;
    }
    return delay <= 0.0 ? 0u : static_cast<uint32_t>(delay);
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
