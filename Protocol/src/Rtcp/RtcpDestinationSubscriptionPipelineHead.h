/*
 * Declares the object that assembles the RTCP sending side of one leg in two phases. Construction
 * stores what is fixed for the leg; initialization then takes the two subscriptions and works with
 * the pieces handed to InitializePipeline: a DTLS context retriever, a dispatcher and the filters.
 * The outcome reaches callers through a promise and future pair held by the object. The state that
 * changes is small, a disposable list, the adapter and a flag, and it is kept to one thread by an
 * asserter instead of a lock.
 */
#pragma once

#include "Common/Disposable/DisposableList.h"
#include "Common/Disposable/IWrappableInDisposable.h"
#include "Common/Logging/Logger.h"
#include "Common/Threading/FutureFactory.h"
#include "Common/Threading/IPromise.h"
#include "Common/Threading/ISharedFuture.h"
#include "Common/Threading/ThreadAsserter.h"
#include "Protocol/Rtcp/IRtcpDestinationSubscriptionPipelineHeadInitialization.h"
#include "Protocol/Rtcp/IStreamSubscriptionSsrcRtcpServices.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderSsrc.h"
#include "Protocol/Rtp/SubscriptionStreamIdentifier.h"
#include "Protocol/Sdp/SdpMedia.h"
#include "Protocol/Sdp/SdpMediaSsrc.h"
#include "Rtcp/RtcpDestinationFactory.h"

#include <memory>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {

// Everything on the RTCP send side of one sending leg: once its initialization supplies the end
// pieces, one send pipeline, the statistics and a message generator per media SSRC, the first
// key-frame request where the description asks for it, and the leg's subscription adapter. The
// initialization future is resolved once they are in place, failed with "Unable to initialize
// pipeline" when an attempt fails; the first outcome counts.
class RtcpDestinationSubscriptionPipelineHead final
    : public disposable::IWrappableInDisposable,
      public std::enable_shared_from_this<RtcpDestinationSubscriptionPipelineHead> {
public:
    using Filter = IRtcpDestinationSubscriptionPipelineHeadInitialization::Filter;

    // Takes what the constructor takes plus the two subscriptions, which the constructor never
    // sees. shared_from_this works only once a shared_ptr owns the object, so a step that needs it
    // cannot run inside the constructor.
    static std::shared_ptr<RtcpDestinationSubscriptionPipelineHead> CreateRtcpDestinationSubscriptionPipelineHead(
        const std::shared_ptr<RtcpDestinationFactory>& destinationFactory,
        const std::shared_ptr<const IRtcpStatisticsHandlerFactory>& statisticsHandlerFactory,
        const rtp::SubscriptionStreamIdentifier& subscriptionStreamIdentifier,
        const parsing::RtcpSenderSsrc& senderSsrc, const std::vector<sdp::SdpMediaSsrc>& mediaSsrcs,
        const std::shared_ptr<IRtcpDestinationSubscriptionPipelineHeadInitialization>& initialization,
        const std::shared_ptr<IRtcpDestinationSubscription>& destinationSubscription,
        const std::shared_ptr<IRtcpSourceSubscription>& sourceSubscription,
        const std::shared_ptr<sdp::SdpMedia>& localSdpMedia, const std::shared_ptr<sdp::SdpMedia>& remoteSdpMedia,
        const std::shared_ptr<IStreamSubscriptionSsrcRtcpServices>& ssrcServices,
        const std::shared_ptr<threading::FutureFactory>& futureFactory, const std::shared_ptr<logging::Logger>& logger);

    // Leaves out the subscriptions, so an object made by calling this directly has not been given
    // what Initialize needs.
    RtcpDestinationSubscriptionPipelineHead(
        const std::shared_ptr<RtcpDestinationFactory>& destinationFactory,
        const std::shared_ptr<const IRtcpStatisticsHandlerFactory>& statisticsHandlerFactory,
        const rtp::SubscriptionStreamIdentifier& subscriptionStreamIdentifier,
        const parsing::RtcpSenderSsrc& senderSsrc, const std::vector<sdp::SdpMediaSsrc>& mediaSsrcs,
        const std::shared_ptr<IRtcpDestinationSubscriptionPipelineHeadInitialization>& initialization,
        const std::shared_ptr<sdp::SdpMedia>& localSdpMedia, const std::shared_ptr<sdp::SdpMedia>& remoteSdpMedia,
        const std::shared_ptr<IStreamSubscriptionSsrcRtcpServices>& ssrcServices,
        const std::shared_ptr<threading::FutureFactory>& futureFactory, const std::shared_ptr<logging::Logger>& logger);

    // Hands out another reference to the one future, so several callers can hold it, even after
    // the head is gone.
    std::shared_ptr<threading::ISharedFuture<void>> GetInitializationFuture() const { return initializationFuture_; }

private:
    // The class has no field for either subscription, so a step that runs later has to carry them
    // along as arguments or captures.
    void Initialize(const std::shared_ptr<IRtcpDestinationSubscription>& destinationSubscription,
                    const std::shared_ptr<IRtcpSourceSubscription>& sourceSubscription);
    // The initializer lists do not own their elements: the backing arrays can end with the
    // caller's expression, so the filters have to be copied out before this returns and the lists
    // must not be captured for later.
    void InitializePipeline(const std::shared_ptr<IRtcpDestinationSubscription>& destinationSubscription,
                            const std::shared_ptr<IRtcpSourceSubscription>& sourceSubscription,
                            const std::shared_ptr<const protocol::crypto::IDtlsContextRetriever>& dtlsContextRetriever,
                            const std::shared_ptr<threading::IDispatcher>& dispatcher,
                            const std::shared_ptr<Filter>& dispatchingFilter,
                            std::initializer_list<std::shared_ptr<Filter>> firstFilters,
                            std::initializer_list<std::shared_ptr<Filter>> secondFilters);
    // False, with the reason reported (log only), when a piece cannot be made.
    bool TryInitializePipeline(
        const std::shared_ptr<IRtcpDestinationSubscription>& destinationSubscription,
        const std::shared_ptr<IRtcpSourceSubscription>& sourceSubscription,
        const std::shared_ptr<const protocol::crypto::IDtlsContextRetriever>& dtlsContextRetriever,
        const std::shared_ptr<threading::IDispatcher>& dispatcher, const std::shared_ptr<Filter>& dispatchingFilter,
        std::initializer_list<std::shared_ptr<Filter>> firstFilters,
        std::initializer_list<std::shared_ptr<Filter>> secondFilters);

    const std::shared_ptr<RtcpDestinationFactory> destinationFactory_;
    // The leg's own: its pipeline counts the RTCP it sends under the leg's keys.
    const std::shared_ptr<const IRtcpStatisticsHandlerFactory> statisticsHandlerFactory_;
    const rtp::SubscriptionStreamIdentifier subscriptionStreamIdentifier_;
    const parsing::RtcpSenderSsrc senderSsrc_;
    const std::vector<sdp::SdpMediaSsrc> mediaSsrcs_;
    const std::shared_ptr<IRtcpDestinationSubscriptionPipelineHeadInitialization> initialization_;
    // Weak, so the head does not keep the descriptions alive; each use has to lock and cope with
    // an empty result.
    const std::weak_ptr<sdp::SdpMedia> localSdpMedia_;
    const std::weak_ptr<sdp::SdpMedia> remoteSdpMedia_;
    const std::shared_ptr<IStreamSubscriptionSsrcRtcpServices> ssrcServices_;
    // Declared before the future: members are initialised in declaration order, so the future's
    // initialiser can use the promise.
    const std::shared_ptr<threading::IPromise<void>> initializationPromise_;
    const std::shared_ptr<threading::ISharedFuture<void>> initializationFuture_;
    const std::shared_ptr<logging::Logger> logger_;
    // Members are destroyed in reverse order, so adapter_ goes before this list, and both go while
    // the logger, the SSRC services and the factory are still held.
    disposable::DisposableList disposables_;
    threading::ThreadAsserter threadAsserter_;
    // Empty until an adapter is set; the head is its sole owner.
    std::unique_ptr<disposable::IDisposable> adapter_;
    // A plain bool, so reads and writes have to stay on one thread.
    bool initialized_ = false;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
