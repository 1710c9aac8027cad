#pragma once

#include "Protocol/Rtcp/IRtcpStatisticsUpdater.h"
#include "Protocol/Rtcp/RtcpNackStatistics.h"
#include "Protocol/Rtp/RtpStatisticsKeyLookup.h"
#include "Rtcp/IRtcpNackStatisticsLookup.h"
#include "Rtcp/RtcpSsrcCountSeries.h"

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace tavrin {
namespace protocol {
namespace rtcp {

// Counts the Generic NACKs naming each media SSRC ("NackCount") and the packet identifiers they
// request ("RetransmissionRequestCount"), and publishes the requested total for an SSRC whose
// stream is known.
class RtcpNackStatisticsUpdater final : public IRtcpStatisticsUpdater {
public:
    RtcpNackStatisticsUpdater(const rtp::StatisticsType& type,
                              const std::shared_ptr<const IRtcpNackStatisticsLookup>& manager,
                              const std::shared_ptr<const rtp::RtpStatisticsKeyLookup>& keyLookup,
                              const std::shared_ptr<const statistics::PointFactory>& pointFactory,
                              const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& builderFactory);

    void Print(std::ostream* stream) const override;
    PayloadTypeKey GetPayloadTypeKey() const override;
    void Update(const std::shared_ptr<pipeline::Payload>& payload,
                const std::shared_ptr<parsing::IRtcpPacket>& packet) override;

private:
    std::shared_ptr<RtcpNackStatistics> FindHolder(const rtp::parsing::RtpSsrc& ssrc);

    const rtp::StatisticsType type_;
    const std::shared_ptr<const IRtcpNackStatisticsLookup> manager_;
    const std::shared_ptr<const rtp::RtpStatisticsKeyLookup> keyLookup_;
    RtcpSsrcCountSeries series_;
    // Only SSRCs of known streams get a holder, so this stays as small as the connection's streams.
    std::unordered_map<uint32_t, std::shared_ptr<RtcpNackStatistics>> holders_;
    // Kept for SSRCs with a series or a holder only, so a peer naming many SSRCs cannot grow it.
    std::unordered_map<uint32_t, uint64_t> requestCounts_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
