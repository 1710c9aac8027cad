#pragma once

#include "Protocol/Rtcp/ISenderReportGenerator.h"
#include "Protocol/Rtp/Parsing/RtpSsrc.h"
#include "Protocol/Rtp/RtpStatistics.h"

namespace tavrin {
namespace protocol {
namespace rtcp {

// Makes the whole SR of a stream this process produces: the NTP time from the given time point, the
// RTP time stamp of the media at that time, and the counts of the stream as sent.
class SenderReportGeneratorFromStatistics final : public ISenderReportGenerator {
public:
    SenderReportGeneratorFromStatistics(const std::shared_ptr<rtp::RtpStatistics>& statistics,
                                        const rtp::parsing::RtpSsrc& ssrc);

    // The 64-bit NTP time stamp of a time point whose count is taken as microseconds since 1970.
    static uint64_t ConvertToNtpTimeStamp(const environment::ITimeProvider::SteadyClockTimePoint& timePoint);

    void Print(std::ostream* stream) const override;

    // Not supported: throws.
    bool TryGenerateSenderReport(const std::shared_ptr<parsing::RtcpSenderReportPacket>& senderReport,
                                 std::shared_ptr<parsing::RtcpSenderReportPacket>* result) override;
    // False while nothing has been sent.
    bool TryGenerateSenderReport(const environment::ITimeProvider::SteadyClockTimePoint& timePoint,
                                 const uint64_t& rtpTimeStamp,
                                 std::shared_ptr<parsing::RtcpSenderReportPacket>* result) override;

private:
    const std::shared_ptr<rtp::RtpStatistics> statistics_;
    const rtp::parsing::RtpSsrc ssrc_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
