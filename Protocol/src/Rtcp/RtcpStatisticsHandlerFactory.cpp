/*
 * Creates the handlers that feed decoded RTCP messages to statistics updaters. Incoming handlers
 * hold one shared retriever, to which each incoming call adds its updaters, while an outgoing
 * handler gets a retriever of its own. The updater factory makes the updaters and a registration
 * together, and the registration goes to the caller, who decides how long it lives.
 */
#include "Rtcp/RtcpStatisticsHandlerFactory.h"

#include "Rtcp/StatisticsUpdatingRtcpSource.h"

#include <utility>

namespace tavrin {
namespace protocol {
namespace rtcp {

RtcpStatisticsHandlerFactory::RtcpStatisticsHandlerFactory(
    std::shared_ptr<const RtcpStatisticsUpdaterFactory> updaterFactory,
    std::shared_ptr<const statistics::TimeSeriesBuilderFactory> builders,
    std::shared_ptr<const rtp::RtpStatisticsKeyLookup> keyLookup)
    : updaterFactory_(std::move(updaterFactory)),
      builders_(std::move(builders)),
      keyLookup_(std::move(keyLookup)),
      incoming_(std::make_shared<RtcpStatisticsRetriever>()) {}

std::shared_ptr<IRtcpDecryptedCompoundMessageHandler> RtcpStatisticsHandlerFactory::CreateStatisticsUpdatingRtcpSource(
    rtp::StatisticsType type, const std::optional<rtp::parsing::RtpSsrc>& ssrc,
    std::unique_ptr<disposable::IDisposable>* registration) const {
    RtcpStatisticsUpdaterFactory::Updaters updaters;
    // For incoming statistics the SSRC argument is ignored. The updaters are added to the shared
    // retriever, so calling this twice adds two sets.
    if (type == rtp::StatisticsType::Incoming) {
        *registration = updaterFactory_->CreateStatisticsUpdatersForSource(type, builders_, keyLookup_, &updaters);
        incoming_->AddStatistics(updaters);
        return std::make_shared<StatisticsUpdatingRtcpSource>(incoming_);
    }
    // The presence of an SSRC selects the subscription's updaters over the origin's; its value is
    // not passed on.
    if (ssrc) {
        *registration =
            updaterFactory_->CreateStatisticsUpdatersForDestinationSubscription(type, builders_, keyLookup_, &updaters);
    } else {
        *registration =
            updaterFactory_->CreateStatisticsUpdatersForDestinationOrigin(type, builders_, keyLookup_, &updaters);
    }
    // A send pipeline's own: made here, used on the pipeline's thread.
    return std::make_shared<StatisticsUpdatingRtcpSource>(std::make_shared<RtcpStatisticsRetriever>(updaters));
}

// Differs from the incoming branch above in using the caller's key lookup instead of the one given
// at construction.
std::shared_ptr<IRtcpDecryptedCompoundMessageHandler>
RtcpStatisticsHandlerFactory::CreateIncomingStatisticsUpdatingRtcpSource(
    const std::shared_ptr<const rtp::RtpStatisticsKeyLookup>& keyLookup,
    std::unique_ptr<disposable::IDisposable>* registration) const {
    RtcpStatisticsUpdaterFactory::Updaters updaters;
    *registration = updaterFactory_->CreateStatisticsUpdatersForSource(rtp::StatisticsType::Incoming, builders_,
                                                                       keyLookup, &updaters);
    incoming_->AddStatistics(updaters);
    return std::make_shared<StatisticsUpdatingRtcpSource>(incoming_);
}

// No handler is returned because none is needed: incoming handlers already made hold the same
// retriever, which now has this SSRC's updaters too.
std::unique_ptr<disposable::IDisposable> RtcpStatisticsHandlerFactory::CreateIncomingSsrcStatistics(
    const rtp::parsing::RtpSsrc& ssrc) const {
    RtcpStatisticsUpdaterFactory::Updaters updaters;
    auto registration =
        updaterFactory_->CreateStatisticsUpdatersForSource(rtp::StatisticsType::Incoming, builders_, ssrc, &updaters);
    incoming_->AddStatistics(updaters);
    return registration;
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
