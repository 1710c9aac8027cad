#pragma once

#include "Common/Statistics/ITimeSeries.h"
#include "Common/Statistics/PointFactory.h"
#include "Protocol/Rtcp/IRtcpStatisticsUpdater.h"
#include "Protocol/Rtp/Parsing/RtpSsrc.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {

// For each entry of our own bit-rate notification (TMMBN) about the watched SSRC: its limitation reason as text
// (reasons above 4 add nothing), into the series it is given.
class RtcpTargetBitRateLimitationReasonStatisticsUpdater final : public IRtcpStatisticsUpdater {
public:
    RtcpTargetBitRateLimitationReasonStatisticsUpdater(
        const rtp::parsing::RtpSsrc& ssrc, const std::shared_ptr<const statistics::PointFactory>& pointFactory,
        const std::shared_ptr<statistics::ITimeSeries>& series);

    void Print(std::ostream* stream) const override;
    PayloadTypeKey GetPayloadTypeKey() const override;
    void Update(const std::shared_ptr<pipeline::Payload>& payload,
                const std::shared_ptr<parsing::IRtcpPacket>& packet) override;

private:
    const rtp::parsing::RtpSsrc ssrc_;
    const std::shared_ptr<const statistics::PointFactory> pointFactory_;
    const std::shared_ptr<statistics::ITimeSeries> series_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
