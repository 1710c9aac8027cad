#pragma once

#include "Protocol/Rtcp/IRtcpStatisticsUpdater.h"
#include "Protocol/Rtcp/RtcpSenderReportStatistics.h"
#include "Protocol/Rtcp/RtcpStatisticsManager.h"
#include "Protocol/Rtp/RtpOriginStatisticsLookupKey.h"
#include "Protocol/Rtp/RtpStatisticsKeyLookup.h"
#include "Rtcp/RtcpSsrcCountSeries.h"

#include <memory>
#include <unordered_map>

namespace tavrin {
namespace protocol {
namespace rtcp {

// Counts each sender's SRs ("SenderReportCount") and publishes, for a sender whose stream is known,
// the NTP time stamp of its latest SR with the time stamp of the payload that carried it; the
// receiver reports answering it take their LSR from there.
class RtcpSenderReportStatisticsUpdater final : public IRtcpStatisticsUpdater {
public:
    using Manager = RtcpStatisticsManager<rtp::RtpOriginStatisticsLookupKey, rtp::RtpOriginStatisticsLookupKeyHash>;

    RtcpSenderReportStatisticsUpdater(
        const rtp::StatisticsType& type, const std::shared_ptr<Manager>& manager,
        const std::shared_ptr<const rtp::RtpStatisticsKeyLookup>& keyLookup,
        const std::shared_ptr<const statistics::PointFactory>& pointFactory,
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& builderFactory);

    void Print(std::ostream* stream) const override;
    PayloadTypeKey GetPayloadTypeKey() const override;
    void Update(const std::shared_ptr<pipeline::Payload>& payload,
                const std::shared_ptr<parsing::IRtcpPacket>& packet) override;

private:
    std::shared_ptr<RtcpSenderReportStatistics> FindHolder(const rtp::parsing::RtpSsrc& ssrc);

    const rtp::StatisticsType type_;
    const std::shared_ptr<Manager> manager_;
    const std::shared_ptr<const rtp::RtpStatisticsKeyLookup> keyLookup_;
    RtcpSsrcCountSeries series_;
    // Only SSRCs of known streams get a holder, so this stays as small as the connection's streams.
    std::unordered_map<uint32_t, std::shared_ptr<RtcpSenderReportStatistics>> holders_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
