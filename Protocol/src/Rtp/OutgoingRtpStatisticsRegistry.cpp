/*
 * Joins the manager's separate create and look-up calls into one, handing out the entry through
 * the pointer and the creation's disposable as the result.
 */
#include "Rtp/OutgoingRtpStatisticsRegistry.h"

#include <utility>

namespace tavrin {
namespace protocol {
namespace rtp {

OutgoingRtpStatisticsRegistry::OutgoingRtpStatisticsRegistry(std::shared_ptr<StatisticsManager> statisticsManager)
    : statisticsManager_(std::move(statisticsManager)) {}

std::unique_ptr<disposable::IDisposable> OutgoingRtpStatisticsRegistry::CreateOutgoingStatisticsIfNotExist(
    SubscriptionStreamIdentifier subscription, parsing::RtpSsrc ssrc, std::shared_ptr<RtpStatistics>* statistics) {
    const RtpSubscriptionStatisticsLookupKey key{subscription, ssrc};
    auto created = statisticsManager_->CreateIfNotExist(StatisticsType::Outgoing, key);
    // The look-up runs in either case, because creating yields only the disposable. The second
    // attempt is limited to a call that created nothing, so a disposable already held is not
    // overwritten.
    if (!statisticsManager_->TryGetStatistics(StatisticsType::Outgoing, key, statistics) && created == nullptr) {
        // The entry found existing was removed in between: make it here.
        created = statisticsManager_->CreateIfNotExist(StatisticsType::Outgoing, key);
        statisticsManager_->TryGetStatistics(StatisticsType::Outgoing, key, statistics);
    }
    return created;
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
