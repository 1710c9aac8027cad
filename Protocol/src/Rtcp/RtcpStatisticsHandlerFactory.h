#pragma once

#include "Common/Statistics/TimeSeriesBuilderFactory.h"
#include "Protocol/Rtcp/IRtcpStatisticsHandlerFactory.h"
#include "Protocol/Rtp/RtpStatisticsKeyLookup.h"
#include "Rtcp/RtcpStatisticsRetriever.h"
#include "Rtcp/RtcpStatisticsUpdaterFactory.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {

// The statistics handlers of one connection's RTCP pipelines, over the statistics updaters: the
// receive pipeline counts everything a source receives, a subscription's send pipeline its sender
// reports, an origin's send pipeline its feedback. Incoming handlers share one set of updaters, to
// which every received SSRC adds its target-bit-rate series. Used on the connection's thread.
class RtcpStatisticsHandlerFactory final : public IRtcpStatisticsHandlerFactory {
public:
    RtcpStatisticsHandlerFactory(std::shared_ptr<const RtcpStatisticsUpdaterFactory> updaterFactory,
                                 std::shared_ptr<const statistics::TimeSeriesBuilderFactory> builders,
                                 std::shared_ptr<const rtp::RtpStatisticsKeyLookup> keyLookup);

    std::shared_ptr<IRtcpDecryptedCompoundMessageHandler> CreateStatisticsUpdatingRtcpSource(
        rtp::StatisticsType type, const std::optional<rtp::parsing::RtpSsrc>& ssrc,
        std::unique_ptr<disposable::IDisposable>* registration) const override;
    std::shared_ptr<IRtcpDecryptedCompoundMessageHandler> CreateIncomingStatisticsUpdatingRtcpSource(
        const std::shared_ptr<const rtp::RtpStatisticsKeyLookup>& keyLookup,
        std::unique_ptr<disposable::IDisposable>* registration) const override;
    std::unique_ptr<disposable::IDisposable> CreateIncomingSsrcStatistics(
        const rtp::parsing::RtpSsrc& ssrc) const override;

private:
    const std::shared_ptr<const RtcpStatisticsUpdaterFactory> updaterFactory_;
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory> builders_;
    const std::shared_ptr<const rtp::RtpStatisticsKeyLookup> keyLookup_;
    const std::shared_ptr<RtcpStatisticsRetriever> incoming_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
