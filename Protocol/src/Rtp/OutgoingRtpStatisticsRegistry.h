#pragma once

#include "Protocol/Rtcp/IOutgoingRtpStatisticsRegistry.h"
#include "Protocol/Rtp/RtpStatisticsManager.h"
#include "Protocol/Rtp/RtpSubscriptionStatisticsLookupKey.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {

// The sender-report pipeline's view of the outgoing statistics that the send pipelines count: both
// meet on the same entry of the manager, keyed by subscription and outgoing SSRC, whichever of them
// asks first.
class OutgoingRtpStatisticsRegistry final : public rtcp::IOutgoingRtpStatisticsRegistry {
public:
    using StatisticsManager =
        RtpStatisticsManager<RtpSubscriptionStatisticsLookupKey, RtpSubscriptionStatisticsLookupKeyHash>;

    explicit OutgoingRtpStatisticsRegistry(std::shared_ptr<StatisticsManager> statisticsManager);

    std::unique_ptr<disposable::IDisposable> CreateOutgoingStatisticsIfNotExist(
        SubscriptionStreamIdentifier subscription, parsing::RtpSsrc ssrc,
        std::shared_ptr<RtpStatistics>* statistics) override;

private:
    const std::shared_ptr<StatisticsManager> statisticsManager_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
