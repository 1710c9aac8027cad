#pragma once

#include "Protocol/Rtcp/ISenderReportGenerator.h"
#include "Protocol/Rtp/RtpStatistics.h"

namespace tavrin {
namespace protocol {
namespace rtcp {

// Keeps the timing of the origin's SR and takes the packet and octet counts from the stream as sent
// to this subscriber; no report blocks.
class SenderReportGeneratorFromSenderReportAndStatistics final : public ISenderReportGenerator {
public:
    explicit SenderReportGeneratorFromSenderReportAndStatistics(const std::shared_ptr<rtp::RtpStatistics>& statistics);

    void Print(std::ostream* stream) const override;

    // False while nothing has been sent.
    bool TryGenerateSenderReport(const std::shared_ptr<parsing::RtcpSenderReportPacket>& senderReport,
                                 std::shared_ptr<parsing::RtcpSenderReportPacket>* result) override;
    // Not supported: throws.
    bool TryGenerateSenderReport(const environment::ITimeProvider::SteadyClockTimePoint& timePoint,
                                 const uint64_t& rtpTimeStamp,
                                 std::shared_ptr<parsing::RtcpSenderReportPacket>* result) override;

private:
    const std::shared_ptr<rtp::RtpStatistics> statistics_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
