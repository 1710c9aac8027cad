#include "Rtcp/SenderReportGeneratorFromSenderReportAndStatistics.h"

#include "Common/System/Checks.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderReportPacketBuilder.h"

#include <ostream>

namespace tavrin {
namespace protocol {
namespace rtcp {

SenderReportGeneratorFromSenderReportAndStatistics::SenderReportGeneratorFromSenderReportAndStatistics(
    const std::shared_ptr<rtp::RtpStatistics>& statistics)
    : statistics_(statistics) {}

void SenderReportGeneratorFromSenderReportAndStatistics::Print(std::ostream* stream) const {
    *stream << "SenderReportGeneratorFromSenderReportAndStatistics[]";
}

bool SenderReportGeneratorFromSenderReportAndStatistics::TryGenerateSenderReport(
    const std::shared_ptr<parsing::RtcpSenderReportPacket>& senderReport,
    std::shared_ptr<parsing::RtcpSenderReportPacket>* result) {
    std::shared_ptr<rtp::RtpStatisticsRecord> record;
    if (!statistics_->TryGetStatisticsRecord(&record)) {
        return false;
    }
    parsing::SenderInfo info;
    info.ntpTimestamp = senderReport->GetSenderInfo().ntpTimestamp;
    info.rtpTimestamp = senderReport->GetSenderInfo().rtpTimestamp;
    info.sendersPacketCount = static_cast<uint32_t>(record->packetCount);
    info.sendersOctetCount = static_cast<uint32_t>(record->octetCount);
    *result = parsing::RtcpSenderReportPacketBuilder()
                  .WithSenderSsrc(senderReport->GetSenderSsrc())
                  .WithSenderInfo(info)
                  .Build();
    return true;
}

bool SenderReportGeneratorFromSenderReportAndStatistics::TryGenerateSenderReport(
    const environment::ITimeProvider::SteadyClockTimePoint&, const uint64_t&,
    std::shared_ptr<parsing::RtcpSenderReportPacket>*) {
    TAVRIN_FAIL(
        "This TryGenerateSenderReport overload isn't supported in SenderReportGeneratorFromSenderReportAndStatistics");
    return false;
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
