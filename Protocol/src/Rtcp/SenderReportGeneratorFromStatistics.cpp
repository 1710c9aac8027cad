/*
 * Builds complete sender reports from local data alone: the caller's time point becomes the NTP
 * time, the caller's RTP time stamp is passed through, and the packet and octet counts come from
 * the shared statistics object. The SSRC fixed at construction names the sender in each report.
 * Without a statistics record no report is made and the result pointer stays untouched.
 */
#include "Rtcp/SenderReportGeneratorFromStatistics.h"

#include "Common/Math/SaturatingArithmetic.h"
#include "Common/System/Checks.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderReportPacketBuilder.h"

#include <cmath>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace {

// Microseconds from 1900-01-01 (the NTP era 0) to 1970-01-01.
constexpr int64_t kNtpToUnixEpochMicroseconds = int64_t{2208988800} * 1000000;
constexpr int64_t kMicrosecondsPerSecond = 1000000;

}  // namespace

SenderReportGeneratorFromStatistics::SenderReportGeneratorFromStatistics(
    const std::shared_ptr<rtp::RtpStatistics>& statistics, const rtp::parsing::RtpSsrc& ssrc)
    : statistics_(statistics), ssrc_(ssrc) {}

uint64_t SenderReportGeneratorFromStatistics::ConvertToNtpTimeStamp(
    const environment::ITimeProvider::SteadyClockTimePoint& timePoint) {
    // The sum saturates, so an extreme time point sticks at the int64 limit instead of
    // overflowing, which would be undefined for signed integers.
    const int64_t sinceNtpEpoch =
        math::SaturatingAdd(timePoint.time_since_epoch().count(), kNtpToUnixEpochMicroseconds);
    // A count of 1500000 gives 2208988801 seconds and a remainder of 500000, so the fraction is
    // 0.5 * 2^32 = 0x80000000.
    const int64_t seconds = sinceNtpEpoch / kMicrosecondsPerSecond;
    const int64_t remainder = sinceNtpEpoch - seconds * kMicrosecondsPerSecond;
    // Rounded, but never carried into the seconds.
    const double fraction = std::round(static_cast<double>(remainder) / kMicrosecondsPerSecond * 4294967296.0);
    // Clamping comes before the cast because converting a double outside the uint32_t range is
    // undefined. A negative remainder, from a sum below zero, ends up as 0.
    const uint32_t fractionWord = fraction <= 0.0            ? 0u
                                  : fraction >= 4294967295.0 ? 0xffffffffu
                                                             : static_cast<uint32_t>(fraction);
    // The seconds keep their low 32 bits, so they wrap at the end of an NTP era.
    return static_cast<uint64_t>(static_cast<uint32_t>(seconds)) << 32 | fractionWord;
}

void SenderReportGeneratorFromStatistics::Print(std::ostream* stream) const {
    *stream << "SenderReportGeneratorFromStatistics[rtcpMediaSsrc=" << ssrc_.GetValue() << "]";
}

bool SenderReportGeneratorFromStatistics::TryGenerateSenderReport(
    const std::shared_ptr<parsing::RtcpSenderReportPacket>&, std::shared_ptr<parsing::RtcpSenderReportPacket>*) {
    TAVRIN_FAIL("This TryGenerateSenderReport overload isn't supported in SenderReportGeneratorFromStatistics.");
    return false;
}

bool SenderReportGeneratorFromStatistics::TryGenerateSenderReport(
    const environment::ITimeProvider::SteadyClockTimePoint& timePoint, const uint64_t& rtpTimeStamp,
    std::shared_ptr<parsing::RtcpSenderReportPacket>* result) {
    std::shared_ptr<rtp::RtpStatisticsRecord> record;
    if (!statistics_->TryGetStatisticsRecord(&record)) {
        return false;
    }
    parsing::SenderInfo info;
    info.ntpTimestamp = ConvertToNtpTimeStamp(timePoint);
    // The RTP time stamp and both counters are 32-bit fields on the wire, so larger values wrap
    // modulo 2^32.
    info.rtpTimestamp = static_cast<uint32_t>(rtpTimeStamp);
    info.sendersPacketCount = static_cast<uint32_t>(record->packetCount);
    info.sendersOctetCount = static_cast<uint32_t>(record->octetCount);
    *result = parsing::RtcpSenderReportPacketBuilder()
                  .WithSenderSsrc(parsing::RtcpSenderSsrc{ssrc_.GetValue()})
                  .WithSenderInfo(info)
                  .Build();
    return true;
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
