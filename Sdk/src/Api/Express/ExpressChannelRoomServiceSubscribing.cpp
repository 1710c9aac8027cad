/*
 * Builds one subscription attempt of a channel as a cold observable, together with the handlers
 * that decide what follows when its stream fails or ends. TrySubscribe numbers the attempt,
 * subscribes through Kovra Express, and when a result arrives swaps it in for the current
 * subscription and starts rendering if asked. GetSubscribeOptionsForMemberStream supplies the
 * options, including the monitor handlers that retry, record the stream as failed or ended, or
 * move on to another stream. The shared subscriptionCounter_ ties these together: a handler whose
 * attempt number no longer matches it does nothing.
 */
#include "Api/Express/ExpressChannelRoomService.h"
#include "Api/Express/ExpressObservables.h"
#include "Api/Express/IRoomMember.h"
#include "Api/Express/IdentifierRegistry.h"
#include "Api/Express/JoinChannelOptions.h"
#include "Api/Express/JoinRoomOptions.h"
#include "Api/Express/KovraStreamUri.h"
#include "Api/Express/MonitorOptionsBuilder.h"
#include "Api/Express/RendererStartHelper.h"
#include "Api/Express/WildcardStreamTokenHelper.h"
#include "Api/Kovra/StreamEndedReasonHelper.h"
#include "Sdk/Api/Common/RequestStatusHelper.h"
#include "Sdk/Common/OptionalAction.h"
#include "Sdk/Express/KovraExpressFactory.h"
#include "Sdk/Kovra/Renderer.h"
#include "Sdk/Room/Stream.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/NullDisposable.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/System/Checks.h"
#include "Common/Threading/IDispatcherFactory.h"
#include "Common/Threading/IDispatcherWithDelay.h"

#include <atomic>
#include <mutex>
#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

namespace {

const char* ChannelSubscribingBool(bool value) {
    return value ? "true" : "false";
}

// The pending delayed retry of one attempt, shared by every copy of its setup-failure handler: a newer retry
// replaces, and so cancels, an older one.
class ChannelSubscribingRetryHandle {
public:
    // The first call finds no earlier retry, so previous stays null and nothing is cancelled.
    void Replace(std::unique_ptr<disposable::IDisposable> retry) {
        // Declared outside the locked scope so that the old retry is destroyed after the mutex is
        // released. Its cancellation then cannot block on, or re-enter, this lock.
        std::unique_ptr<disposable::IDisposable> previous;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            previous = std::move(retry_);
            retry_ = std::move(retry);
        }
    }

private:
    std::mutex mutex_;
    std::unique_ptr<disposable::IDisposable> retry_;
};

}  // namespace

// The outer lambda does its work at subscription time, not when this method is called. A service
// that is already gone gives completion without a value; a non-Kovra stream or absent join room
// options give kBadRequest. After the swap the value goes on with or without a renderer, depending
// on DoRender.
ExpressChannelRoomService::ObservablePointer<ExpressChannelRoomService::SubscriptionResult>
ExpressChannelRoomService::TrySubscribe(const MemberStreamPointer& memberStream) {
    // Weak, so an observable that someone keeps does not keep the service alive; each stage locks
    // it again before use.
    const std::weak_ptr<ExpressChannelRoomService> weakSelf = shared_from_this();
    const auto factory = c_.observableFactory;
    using ResultSubscriber = observable::ISubscriber<SubscriptionResult, RequestStatus>;
    return factory
        ->CreateObservable<SubscriptionResult, RequestStatus>(
            [weakSelf, memberStream](
                const std::shared_ptr<ResultSubscriber>& subscriber) -> std::unique_ptr<disposable::IDisposable> {
                const auto self = weakSelf.lock();
                if (!self) {
                    subscriber->OnCompleted();
                    return std::make_unique<disposable::NullDisposable>();
                }
                const boost::optional<KovraStreamUri> uri = memberStream->TryGetKovraStreamUri();
                if (!uri) {
                    TAVRIN_DEBUG_ASSERT(false, "Attempting to subscribe to a non-Kovra stream with URI ["
                                                   << self->MaskedUri(memberStream) << "]");
                    subscriber->OnError(RequestStatus::kBadRequest);
                    return std::make_unique<disposable::NullDisposable>();
                }
                // Both the optional and the pointer inside it are tested, because
                // GetSubscribeOptionsForMemberStream dereferences both without a check.
                if (!self->c_.joinChannelOptions->JoinRoomOptions || !*self->c_.joinChannelOptions->JoinRoomOptions) {
                    TAVRIN_DEBUG_ASSERT(false, "Join channel options are expected to contain join room options");
                    subscriber->OnError(RequestStatus::kBadRequest);
                    return std::make_unique<disposable::NullDisposable>();
                }
                // Taken after the checks above, so a rejected request leaves the running attempt
                // current. fetch_add returns the old value: with the counter at 4 this attempt
                // becomes 5, and from then on the monitor handlers of attempt 4 return early.
                const size_t attempt = self->subscriptionCounter_.fetch_add(1) + 1;
                const auto options = self->GetSubscribeOptionsForMemberStream(memberStream, attempt);
                const std::string streamId = uri->streamId;
                // A subscription that arrives for an attempt already replaced is stopped rather than left playing
                // unseen.
                const auto replaced = std::make_shared<std::atomic<bool>>(false);
                // The callback holds the subscriber and the flag but not the service, so a late
                // result can still be stopped or delivered after the service has gone.
                self->c_.channelExpress->GetKovraExpress()->Subscribe(
                    options, [subscriber, attempt, memberStream, streamId, replaced](
                                 const RequestStatus& status,
                                 const std::shared_ptr<tavrin::express::ExpressSubscriber>& expressSubscriber,
                                 const std::shared_ptr<tavrin::kovra::Renderer>& renderer) {
                        if (replaced->load()) {
                            if (expressSubscriber) {
                                expressSubscriber->Stop("");
                            }
                            return;
                        }
                        if (status == RequestStatus::kOk) {
                            // No completion follows the value here, so the outer sequence stays
                            // open after a successful subscription.
                            subscriber->OnNext(
                                SubscriptionResult(expressSubscriber, renderer, memberStream, streamId, attempt));
                            return;
                        }
                        subscriber->OnError(status);
                    });
                // Disposal does not cancel the request itself; it raises the flag that the
                // callback reads when the result comes in.
                return self->c_.disposableFactory->CreateAnyDisposable([replaced] { replaced->store(true); });
            })
        ->FlatMapLatest<SubscriptionResult>(
            [weakSelf, factory](const SubscriptionResult& result) -> ObservablePointer<SubscriptionResult> {
                const auto self = weakSelf.lock();
                if (!self) {
                    // The factory is captured separately so that this empty result can be built
                    // without the service. The new result is then dropped from the chain.
                    return ExpressObservables::Empty<SubscriptionResult>(*factory);
                }
                // Expired records go first, so an old entry for the same stream id does not make
                // the insertion below fail.
                self->c_.preemptedStreams->ClearRecordsOlderThan(kPreemptedStreamRetention);
                // The outgoing stream is recorded before it is stopped. If an end report for that
                // id then passes the attempt check in streamEnded, it finds the record and does
                // not start a search for another stream.
                if (const boost::optional<SubscriptionResult> current = self->currentSubscription_.Load()) {
                    if (self->c_.preemptedStreams->TryInsert(current->streamId)) {
                        TAVRIN_LOG(self->c_.logger, Debug)
                            << *self << ": Flagging stream with id [" << current->streamId << "] as preempted.";
                    }
                }
                // The previous subscription is stopped here, once the new one has arrived, and not
                // when the attempt starts. An attempt that fails before this point therefore
                // leaves the previous stream running as far as this chain is concerned.
                self->StopAndResetCurrentSubscription();
                const JoinChannelOptions& options = *self->c_.joinChannelOptions;
                if (!options.DoRender) {
                    return ExpressObservables::Just<SubscriptionResult>(*factory, result);
                }
                return RendererStartHelper::StartRenderer(factory, self->c_.logger, result.subscriber,
                                                          options.RendererVideoElement, options.RendererOptions)
                    ->Map<SubscriptionResult>([result](const std::shared_ptr<tavrin::kovra::Renderer>& renderer) {
                        // The captured result is const inside this lambda, so a copy is made to
                        // carry the started renderer.
                        SubscriptionResult rendered = result;
                        rendered.renderer = renderer;
                        return rendered;
                    });
            });
}

// Expects JoinRoomOptions to be set and non-null, which TrySubscribe checks first. Values such as
// highAvailability and attemptNumber are captured once, so both handlers judge the whole attempt
// by the state at its start.
std::shared_ptr<const tavrin::express::SubscribeOptions> ExpressChannelRoomService::GetSubscribeOptionsForMemberStream(
    const MemberStreamPointer& memberStream, size_t attemptNumber) {
    const JoinChannelOptions& options = *c_.joinChannelOptions;
    const std::vector<std::string>& capabilities = (*options.JoinRoomOptions)->Capabilities;
    const boost::optional<KovraStreamUri> uri = memberStream->TryGetKovraStreamUri();
    const std::string streamId = uri ? uri->streamId : std::string();
    const std::shared_ptr<tavrin::express::SubscribeOptionsBuilder> builder =
        tavrin::express::KovraExpressFactory::CreateSubscribeOptionsBuilder();
    builder->WithCapabilities(capabilities);
    // An explicit stream token wins. Otherwise the helper looks for a suitable one among the
    // capabilities, and if it finds none the builder is given no stream token.
    if (options.StreamToken) {
        builder->WithStreamToken(*options.StreamToken);
    } else if (uri) {
        if (const boost::optional<std::string> token = WildcardStreamTokenHelper::TrySelectToken(capabilities, *uri)) {
            builder->WithStreamToken(*token);
        }
    }
    if (options.SkipRetryOnUnauthorized) {
        builder->WithSkipRetryOnUnauthorized();
    }
    builder->WithStreamId(streamId);

    MonitorOptionsBuilder monitorOptions;
    monitorOptions.WithMonitorFrameRate(true)
        .WithFrameRateThreshold(2)
        .WithMonitoringInterval(std::chrono::milliseconds(4000))
        .WithConditionCountForNotificationThreshold(3);

    // The handlers go into the subscribe options, which can outlive this call by a long time, so
    // they hold the service weakly.
    const std::weak_ptr<ExpressChannelRoomService> weakSelf = shared_from_this();
    // True when this is not the most recent service at this moment. It turns off the ordinary
    // retries below, so a failure leads on to another stream instead.
    const bool highAvailability = !IsMostRecent();
    const bool skipRetryOnUnauthorized = options.SkipRetryOnUnauthorized;
    const std::shared_ptr<threading::IDispatcherWithDelay> retryDispatcher =
        c_.dispatcherFactory->CreateDispatcherWithDelay(c_.timerFactory);
    // Held through a shared pointer because copies of the handler must replace one another's
    // pending retry. When the last copy goes, the handle and any retry it still holds go too.
    const auto retryHandle = std::make_shared<ChannelSubscribingRetryHandle>();
    // Shared by the copies of the handler that each re-subscription of this attempt gets, so that the third
    // not-ready report of the attempt stops the retries.
    const auto notReadyCount = std::make_shared<std::atomic<int>>(0);
    auto setupFailed = [weakSelf, attemptNumber, streamId, highAvailability, skipRetryOnUnauthorized, retryDispatcher,
                        retryHandle,
                        notReadyCount](const RequestStatus& status,
                                       const std::shared_ptr<tavrin::common::OptionalAction>& retryAction) {
        const auto self = weakSelf.lock();
        // A report from an attempt that has been superseded must not touch the failed-stream
        // records or start another subscription, since a newer attempt is now in charge.
        if (!self || self->subscriptionCounter_.load() != attemptNumber) {
            return;
        }
        const bool present = retryAction && retryAction->IsPresent();
        // The starting rule: retry when an action is offered and highAvailability is false. The
        // status branches below then narrow or replace it.
        bool retry = present && !highAvailability;
        int64_t delay = 0;
        if (present && status == RequestStatus::kUnauthorized) {
            retry = retry && !skipRetryOnUnauthorized;
        } else if (present && status == RequestStatus::kNotReady) {
            // This branch sets retry afresh, so highAvailability does not prevent it. The first
            // report has n = 0 and waits 1000 ms, the second has n = 1 and waits 2 * 2 * 1000 =
            // 4000 ms, and the third has n = 2 and gives up with a delay of 0.
            const int n = notReadyCount->fetch_add(1);
            retry = n < 2;
            delay = retry ? (n + 1) * (n + 1) * 1000 : 0;
        }
        TAVRIN_LOG(self->c_.logger, Debug) << *self << ": detected stream setup failure. Status ["
                                           << api::common::RequestStatusHelper::ToString(status) << "]. Will retry ["
                                           << ChannelSubscribingBool(retry) << "] in [" << delay << "ms]";
        if (retry) {
            // Other retryable statuses come through here with a delay of 0, so they too are
            // dispatched rather than performed inside the monitor's callback. The lambda holds the
            // action until it runs or is cancelled.
            retryHandle->Replace(retryDispatcher->DispatchInCancelable(
                std::chrono::milliseconds(delay), [retryAction] { retryAction->Perform(); },
                "void(const RequestStatus&, const std::shared_ptr<OptionalAction>&)"));
            return;
        }
        // A stream that is gone is handled as a normal end and gets no failed record.
        if (status == RequestStatus::kGone) {
            self->OnStreamEnded(streamId, tavrin::kovra::StreamEndedReason::Ended, false);
        } else {
            // The unauthorized flag and the log line depend on a new insertion, so a repeated
            // failure of a stream that is still recorded sets neither again.
            if (self->c_.failedStreams->TryInsert(streamId)) {
                if (status == RequestStatus::kUnauthorized) {
                    // The release order lets a thread that reads true with an acquire load also
                    // see the writes made before this store.
                    self->hasFailedStreamsDueToUnauthorizedSinceLastSuccessfulSubscription_.store(
                        true, std::memory_order_release);
                }
                TAVRIN_LOG(self->c_.logger, Debug)
                    << *self << ": Flagging stream with id [" << streamId << "] as failed. Status ["
                    << api::common::RequestStatusHelper::ToString(status) << "]";
            }
            self->c_.failedStreams->ClearRecordsOlderThan(kFailedStreamRetention);
        }
        // Reached for both gone and failed streams, after their bookkeeping, so the outcome is
        // already recorded when the next stream is chosen.
        self->SubscribeToNextAvailableStream();
    };
    auto streamEnded = [weakSelf, attemptNumber, streamId, highAvailability](
                           const tavrin::kovra::StreamEndedReason& reason, const std::string& description,
                           const std::shared_ptr<tavrin::common::OptionalAction>& retryAction) {
        const auto self = weakSelf.lock();
        if (!self || self->subscriptionCounter_.load() != attemptNumber) {
            return;
        }
        // The monitor reports ends it saw itself; ends by our own stop come after the subscription was taken.
        const bool endedBySubscriberStop = false;
        const boost::optional<SubscriptionResult> current = self->currentSubscription_.Load();
        // The stream may end before it becomes current, while another subscription is still
        // playing; comparing ids leaves that other one alone.
        if (current && current->streamId == streamId) {
            // Cleared before the stops, so code that they trigger no longer finds this
            // subscription as current. The local copy keeps the renderer and the subscriber alive
            // until both have been stopped.
            self->currentSubscription_.Store(boost::none);
            if (current->renderer) {
                current->renderer->Stop();
            }
            if (current->subscriber) {
                current->subscriber->Stop("");
            }
        }
        const bool retry = !endedBySubscriberStop && retryAction && retryAction->IsPresent() && !highAvailability;
        TAVRIN_LOG(self->c_.logger, Debug)
            << *self << ": detected stream ended for reason ["
            << api::kovra::StreamEndedReasonHelper::FromStreamEndedReasonToString(reason) << "], with description ["
            << description << "], ended due to subscriber stop [" << ChannelSubscribingBool(endedBySubscriberStop)
            << "]. Will retry [" << ChannelSubscribingBool(retry) << "]";
        if (retry) {
            // Performed at once, unlike the setup retries, and before the preempted records are
            // consulted, so any record for this stream stays in place.
            retryAction->Perform();
            return;
        }
        self->c_.preemptedStreams->ClearRecordsOlderThan(kPreemptedStreamRetention);
        // Removing the record uses it up: one preemption suppresses one move to another stream,
        // and a later end of the same id is handled normally. Expired records were cleared just
        // before, so they suppress nothing.
        if (self->c_.preemptedStreams->TryRemove(streamId)) {
            TAVRIN_LOG(self->c_.logger, Debug)
                << *self << ": Will not try to subscribe to next available stream because stream with id [" << streamId
                << "] was preempted.";
            return;
        }
        self->OnStreamEnded(streamId, reason, endedBySubscriberStop);
        self->SubscribeToNextAvailableStream();
    };
    builder->WithMonitor(setupFailed, streamEnded, monitorOptions.BuildMonitorOptions());
    return builder->BuildSubscribeOptions();
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
