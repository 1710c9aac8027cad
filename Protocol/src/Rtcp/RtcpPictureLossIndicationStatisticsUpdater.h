#pragma once

#include "Protocol/Rtcp/IRtcpStatisticsUpdater.h"
#include "Rtcp/RtcpSsrcCountSeries.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {

// Counts the "PictureLossIndication" of each SSRC a packet names, as cumulative series.
class RtcpPictureLossIndicationStatisticsUpdater final : public IRtcpStatisticsUpdater {
public:
    RtcpPictureLossIndicationStatisticsUpdater(
        const rtp::StatisticsType& type, const std::shared_ptr<const statistics::PointFactory>& pointFactory,
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& builderFactory);

    void Print(std::ostream* stream) const override;
    PayloadTypeKey GetPayloadTypeKey() const override;
    void Update(const std::shared_ptr<pipeline::Payload>& payload,
                const std::shared_ptr<parsing::IRtcpPacket>& packet) override;

private:
    RtcpSsrcCountSeries series_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
