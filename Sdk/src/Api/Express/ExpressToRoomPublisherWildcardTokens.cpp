/*
 * Obtains wildcard tokens for the published stream and feeds them into the self member's stream
 * URI. SetupWildcardTokenSubscriber listens for tokens, stores them in state_ and triggers a
 * member update, while StartGeneratingWildcardTokensIfRequested starts the generator for the
 * current stream id. With the high availability strategy, a watch on the active room restarts the
 * generator whenever a list of similar streams arrives, so that the request covers them too.
 * Stopping ends that watch before the generator.
 */
#include "Api/Common/SdkToCommonObservableAdapterFactory.h"
#include "Api/Express/ExpressObservables.h"
#include "Api/Express/ExpressPublisher.h"
#include "Api/Express/ExpressToRoomPublisher.h"
#include "Api/Express/IMemberStream.h"
#include "Api/Express/KovraStreamUri.h"
#include "Api/Express/PublishToRoomOptions.h"
#include "Api/Express/StreamSelectorUtilities.h"
#include "Sdk/Express/StreamSelectionStrategy.h"
#include "Sdk/Room/Room.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/Subscriber.h"
#include "Common/System/Checks.h"

#include <sstream>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

// Without a generator there is nothing to listen to. Tokens are handed over to the publisher's
// thread, while errors are reported from the thread on which they arrive.
void ExpressToRoomPublisher::SetupWildcardTokenSubscriber() {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "ExpressToRoomPublisher::SetupWildcardTokenSubscriber");
    if (!wildcardTokenGenerator_) {
        return;
    }
    const std::weak_ptr<ExpressToRoomPublisher> weakSelf = shared_from_this();
    auto subscription = wildcardTokenGenerator_->TokensGenerated()->Subscribe(
        observable::Subscriber<IWildcardTokenGenerator::Tokens, tavrin::common::RequestStatus>(
            [weakSelf](const IWildcardTokenGenerator::Tokens& tokens) {
                const auto self = weakSelf.lock();
                if (!self) {
                    return;
                }
                self->dispatcher_->GetDispatcher()->Dispatch(
                    [self, tokens] {
                        // Stored before the update because the gate in
                        // WaitingForFirstWildcardTokensGenerated reads this field, and
                        // TryGetOrCreateStream copies it into the URI.
                        self->state_.wildcardTokens = tokens;
                        self->UpdateSelfMemberAndSubscribeIfAllowed();
                    },
                    "auto tavrin::sdk::api::express::ExpressToRoomPublisher::SetupWildcardTokenSubscriber()::("
                    "anonymous class)::operator()(const IWildcardTokenGenerator::Tokens &) const");
            },
            [] {},
            [weakSelf](const tavrin::common::RequestStatus& status) {
                const auto self = weakSelf.lock();
                if (!self) {
                    return;
                }
                // Only one callback is told of the failure, and the plain one takes precedence.
                // The preview variant gets a null last argument because there is no preview to
                // hand over at this point.
                if (self->publishCallback_) {
                    (*self->publishCallback_)(status, self->roomService_, self);
                } else if (self->publishWithPreviewCallback_) {
                    (*self->publishWithPreviewCallback_)(status, self->roomService_, self, nullptr);
                }
                self->ClearPublisherUpdateSubscription();
            }));
    // The previous subscription ends up in the local variable and is released on return, once the
    // new one is in place.
    wildcardTokenSubscription_.swap(subscription);
}

// Needs a current publisher, since its stream id is what the tokens are requested for.
void ExpressToRoomPublisher::StartGeneratingWildcardTokensIfRequested() {
    // Cleared even when tokens are not requested, so that tokens from an earlier start are not put
    // into the new stream's URI. In a Channel room this also makes member updates wait again until
    // new tokens arrive.
    state_.wildcardTokens = boost::none;
    if (!publishToRoomOptions_->EnableWildcardTokens.value_or(false)) {
        return;
    }
    if (!IsAdminApiAvailable() || !wildcardTokenGenerator_) {
        TAVRIN_LOG(logger_, Info) << *this << ": Wildcard token generation had to be disabled. Is Admin API available ["
                                  << IsAdminApiAvailable() << "]";
        return;
    }
    const auto publisher = currentPublisher_.Load();
    if (!publisher) {
        return;
    }
    const std::string streamId = publisher->GetStreamId();
    // Starts at once with no alternates, so the first tokens do not depend on the room lookup
    // below. If that lookup finds streams b and c, the generator is started again for the same id
    // with [b, c].
    wildcardTokenGenerator_->SetStreamIdAndStart(streamId, {});
    if (publishToRoomOptions_->ViewerStreamSelectionStrategy &&
        *publishToRoomOptions_->ViewerStreamSelectionStrategy ==
            tavrin::express::StreamSelectionStrategy::HighAvailability) {
        StartLookingForSimilarHighAvailabilityStreams(streamId);
    }
}

void ExpressToRoomPublisher::StartLookingForSimilarHighAvailabilityStreams(const std::string& streamId) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_,
                                  "ExpressToRoomPublisher::StartLookingForSimilarHighAvailabilityStreams");
    using Streams = std::vector<std::shared_ptr<IMemberStream>>;
    // The mapping lambda takes these members by copy instead of capturing this object, because the
    // resulting subscription is stored in it and would keep it alive.
    const auto roomService = roomService_;
    const auto selector = streamSelectorUtilities_;
    const auto factory = observableFactory_;
    const auto rooms = sdkToCommonObservableAdapterFactory_->CreateAdapter(roomService_->GetObservableActiveRoom());
    // Follows the active room: when it changes, results for the previous room are dropped and the
    // search begins again in the new one.
    const auto lists = rooms->FlatMapLatest<Streams>(
        [roomService, selector,
         factory](const std::shared_ptr<tavrin::room::Room>& room) -> ObservablePointer<Streams> {
            // Without a room there is nothing to search, and the empty observable emits no list,
            // so the generator keeps its last start arguments.
            if (!room) {
                return ExpressObservables::Empty<Streams>(*factory);
            }
            return selector->GetSimilarHighAvailabilityStreams(room, roomService->GetSelf());
        });
    const std::weak_ptr<ExpressToRoomPublisher> weakSelf = shared_from_this();
    auto subscription = lists->Subscribe(observable::Subscriber<Streams, tavrin::common::RequestStatus>(
        [weakSelf, streamId](const Streams& streams) {
            const auto self = weakSelf.lock();
            if (!self) {
                return;
            }
            std::vector<std::string> alternates;
            for (const auto& stream : streams) {
                // Null streams and streams without a Kovra URI are not expected here. They trip
                // the debug assertion and are left out of the alternates.
                const auto uri = stream ? stream->TryGetKovraStreamUri() : boost::none;
                if (uri) {
                    alternates.push_back(uri->streamId);
                } else {
                    TAVRIN_DEBUG_ASSERT(false, "Found stream with URI ["
                                                   << (stream ? stream->GetModel().GetStreamUri() : std::string())
                                                   << "] in list of similar HA streams for stream id [" << streamId
                                                   << "] which is not a Kovra stream.");
                }
            }
            std::ostringstream joined;
            for (size_t index = 0; index < alternates.size(); ++index) {
                // Builds text for the log only; the ids a and b become "a, b".
                joined << (index == 0 ? "" : ", ") << alternates[index];
            }
            TAVRIN_LOG(self->logger_, Debug)
                << *self << ": Found similar HA streams [" << joined.str()
                << "], will include them when requesting WC tokens for stream id [" << streamId << "]";
            // Each list replaces the alternates of the previous start, and an empty list means
            // starting with none.
            self->wildcardTokenGenerator_->SetStreamIdAndStart(streamId, alternates);
        },
        [] {},
        [streamId](const tavrin::common::RequestStatus&) {
            TAVRIN_DEBUG_ASSERT(false, "Failed to detect similar HA streams for stream id [" << streamId << "]");
        }));
    similarStreamsSubscription_.swap(subscription);
}

// Runs on the publisher's thread and may be called when nothing was started. Tokens already held
// in state_ are left in place until the next start clears them.
void ExpressToRoomPublisher::EnsureWildcardTokenGenerationIsStopped() {
    const auto self = shared_from_this();
    dispatcher_->GetDispatcher()->Dispatch(
        [self] {
            // Released first, because a list arriving after Stop would start the generator again.
            self->similarStreamsSubscription_.reset();
            if (self->wildcardTokenGenerator_) {
                self->wildcardTokenGenerator_->Stop();
            }
        },
        __PRETTY_FUNCTION__);
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
