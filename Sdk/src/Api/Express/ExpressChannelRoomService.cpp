/*
 * Wraps a room service and keeps looking for a channel stream to view. Initialize starts a loop
 * that waits for the application state, then for the protocol, picks a stream from the room's
 * members and tries to subscribe; a success is stored in currentSubscription_ and reported through
 * the subscriber callback. An error rebuilds the loop after a delay, a rejoined room rebuilds it
 * at once. The registries of ended and failed streams link the parts: event handlers update them
 * and the stream filter reads them. Asynchronous steps hold the object weakly and do nothing once
 * it is gone.
 */
#include "Api/Express/ExpressChannelRoomService.h"

#include "Api/Common/SdkToCommonObservableAdapterFactory.h"
#include "Api/Express/ExpressObservables.h"
#include "Api/Express/IRoomMember.h"
#include "Api/Express/IdentifierRegistry.h"
#include "Api/Express/JoinChannelOptions.h"
#include "Api/Express/JoinRoomOptions.h"
#include "Api/Express/KovraStreamUri.h"
#include "Api/Express/MonitorOptionsBuilder.h"
#include "Api/Express/RendererStartHelper.h"
#include "Api/Express/RoomModelExtensionsFactory.h"
#include "Api/Express/WildcardStreamTokenHelper.h"
#include "Api/Kovra/StreamEndedReasonHelper.h"
#include "Api/Kovra/SubscriberStreamEndedReasonHelper.h"
#include "Api/Protocol/IProtocol.h"
#include "Api/Room/RoomService.h"
#include "Sdk/Api/Common/RequestStatusHelper.h"
#include "Sdk/Api/TransparentDecoratorHelper.h"
#include "Sdk/Common/OptionalAction.h"
#include "Sdk/Express/KovraExpressFactory.h"
#include "Sdk/Kovra/Renderer.h"
#include "Sdk/Room/Member.h"
#include "Sdk/Room/Room.h"
#include "Sdk/Room/Stream.h"

#include "Common/Disposable/NullDisposable.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/OS/Event/IApplicationStatusChangeNotifier.h"
#include "Common/OS/IAppPermissions.h"
#include "Common/Observable/MergeObservable.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/System/Checks.h"
#include "Common/Threading/IDispatcherFactory.h"
#include "Common/Threading/IDispatcherWithDelay.h"

#include <boost/type_index.hpp>

#include <algorithm>
#include <sstream>
#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

namespace {

using ChannelRoomServiceStatus = tavrin::common::RequestStatus;

const char* ChannelRoomServiceBool(bool value) {
    return value ? "true" : "false";
}

// Text that parses as a Kovra stream URI is written by that type's own Print; other text comes
// back unchanged.
std::string ChannelRoomServiceMaskedUri(const std::string& text) {
    const boost::optional<KovraStreamUri> uri = KovraStreamUri::TryParse(text);
    if (!uri) {
        return text;
    }
    std::ostringstream masked;
    uri->Print(&masked);
    return masked.str();
}

}  // namespace

// Before C++17 a static constexpr member needs a definition outside the class once it is bound to
// a reference, as the chrono comparison with kCumulativeRetentionAgeThreshold does. Without these
// lines such uses can fail to link.
constexpr std::chrono::milliseconds ExpressChannelRoomService::kEndedStreamRetention;
constexpr std::chrono::milliseconds ExpressChannelRoomService::kFailedStreamRetention;
constexpr std::chrono::milliseconds ExpressChannelRoomService::kPreemptedStreamRetention;
constexpr std::chrono::milliseconds ExpressChannelRoomService::kCumulativeRetentionAgeThreshold;
constexpr std::chrono::milliseconds ExpressChannelRoomService::kLoopRestartInitialDelay;
constexpr std::chrono::milliseconds ExpressChannelRoomService::kLoopRestartMaximumDelay;

// Construction takes two steps because Initialize calls shared_from_this, which works only after a
// shared pointer owns the object. An instance made without Create would have no event
// registrations and no running loop.
std::shared_ptr<ExpressChannelRoomService> ExpressChannelRoomService::Create(Collaborators collaborators) {
    auto service = std::make_shared<ExpressChannelRoomService>(std::move(collaborators));
    service->Initialize();
    return service;
}

ExpressChannelRoomService::ExpressChannelRoomService(Collaborators collaborators) : c_(std::move(collaborators)) {
    // Reads c_ rather than the parameter, which has been moved from by now.
    TAVRIN_CHECK(c_.roomService != nullptr, "Room service cannot be null");
    // A failing background state ends the waiting loop with an error, which rebuilds it after the back-off.
    const auto logger = c_.logger;
    // The lambda runs for each subscription and so asks the notifier afresh whenever a loop is
    // built. It captures the notifier and logger instead of this, which keeps the observable from
    // depending on the service's lifetime.
    isAppBackgrounded_ = c_.observableFactory->CreateObservable<bool, RequestStatus>(
        [notifier = c_.applicationStatusChangeNotifier,
         logger](const std::shared_ptr<observable::ISubscriber<bool, RequestStatus>>& subscriber)
            -> std::unique_ptr<disposable::IDisposable> {
            const auto backgroundedStatus = notifier->GetObservableIsBackgroundedStatus();
            if (!backgroundedStatus) {
                // A platform without a background state: always in the foreground.
                subscriber->OnNext(false);
                return std::make_unique<disposable::NullDisposable>();
            }
            return backgroundedStatus->Subscribe(observable::Subscriber<bool, std::exception>(
                [subscriber](const bool& backgrounded) { subscriber->OnNext(backgrounded); },
                [subscriber] { subscriber->OnCompleted(); },
                [subscriber, logger](const std::exception& error) {
                    TAVRIN_LOG(logger, Error)
                        << "Observable background status failed with exception [" << error.what() << "]";
                    // The loop carries RequestStatus as its error type, so the exception is logged
                    // here, where its text is still at hand, and goes on as a plain kFailed.
                    subscriber->OnError(RequestStatus::kFailed);
                }));
        });
    const auto protocol = c_.protocol;
    using Adapter = observable::BinaryEventHandlerAdapter<RequestStatus, const api::protocol::IProtocol&>;
    // Joins the separate online and offline events into one observable of bool, which
    // ProceedOnlyIfProtocolIsOnline reads. The register functions capture the protocol pointer,
    // not this.
    isProtocolOnline_ =
        c_.observableFactory->CreateBinaryEventHandlerAdapter<RequestStatus, const api::protocol::IProtocol&>(
            Adapter::RegisterFunction([protocol](const Adapter::DelegateType& listener) {
                return protocol->RegisterOnlineEventHandler(listener);
            }),
            Adapter::RegisterFunction([protocol](const Adapter::DelegateType& listener) {
                return protocol->RegisterOfflineEventHandler(listener);
            }),
            true);
}

// Weak pointers to the object no longer lock at this point, so a listener or restart that still
// fires finds no service and does nothing. The log line can still print the object because its
// members are destroyed only after this body.
ExpressChannelRoomService::~ExpressChannelRoomService() {
    TAVRIN_LOG(c_.logger, Debug) << *this << ": destroying";
    onlineEventRegistration_.reset();
    roomRejoinedEventRegistration_.reset();
    {
        std::lock_guard<std::mutex> lock(pendingLoopRestartMutex_);
        pendingLoopRestart_.reset();
    }
}

void ExpressChannelRoomService::Initialize() {
    // The rejoin event is offered by the concrete RoomService, so decorators are taken off to
    // reach it. The unwrapped pointer serves this one registration; the other calls keep going
    // through c_.roomService with its decorators.
    const std::shared_ptr<tavrin::room::RoomService> unwrapped = TransparentDecoratorHelper::Unwrap(c_.roomService);
    const auto implementation = std::dynamic_pointer_cast<api::room::RoomService>(unwrapped);
    if (!implementation) {
        // Taken as a reference to the object so that the message names its runtime type. It is the
        // type of the service as given, which may be a decorator, not of what was found inside.
        const tavrin::room::RoomService& given = *c_.roomService;
        TAVRIN_CHECK(false, "RoomService instance passed in is of type ["
                                << boost::typeindex::type_id_runtime(given).pretty_name()
                                << "], which is not of expected type sdk::api::room::RoomService (or a decorator "
                                   "containing wrapping type)");
    }
    const std::weak_ptr<ExpressChannelRoomService> weakSelf = shared_from_this();
    roomRejoinedEventRegistration_ = implementation->GetRoomReJoinedEventHandler()->AddListener(
        [weakSelf]() {
            const auto self = weakSelf.lock();
            if (!self) {
                return false;
            }
            self->OnRoomRejoined();
            return true;
        },
        "");
    onlineEventRegistration_ = c_.protocol->RegisterOnlineEventHandler([weakSelf](const api::protocol::IProtocol&) {
        const auto self = weakSelf.lock();
        if (!self) {
            return false;
        }
        self->OnOnline();
        return true;
    });
    // Comes last so that both listeners are in place before the first loop can subscribe; a rejoin
    // or a re-authentication during that time is then not missed.
    SubscribeToNextAvailableStream();
}

std::shared_ptr<tavrin::room::Member> ExpressChannelRoomService::GetSelf() const {
    return c_.roomService->GetSelf();
}

std::shared_ptr<tavrin::room::Member> ExpressChannelRoomService::GetReconciledSelf() const {
    return c_.roomService->GetReconciledSelf();
}

std::shared_ptr<tavrin::common::Observable<std::shared_ptr<tavrin::room::Room>>>
ExpressChannelRoomService::GetObservableActiveRoom() const {
    return c_.roomService->GetObservableActiveRoom();
}

// The caller's callback receives this wrapper in place of the inner service, so that later calls
// made through it, such as LeaveRoom, also stop the subscription. The callback must not be empty,
// and it is not called if the wrapper is gone when the answer arrives. CreateRoom, JoinRoom,
// LeaveRoom and DestroyRoom follow the same pattern.
void ExpressChannelRoomService::GetRoomInfo(const std::string& roomId, const std::string& alias,
                                            const GetRoomInfoCallback& callback) {
    const std::weak_ptr<ExpressChannelRoomService> weakSelf = shared_from_this();
    c_.roomService->GetRoomInfo(
        roomId, alias,
        [weakSelf, callback](const std::shared_ptr<tavrin::room::RoomService>&, const RequestStatus& status,
                             const std::shared_ptr<tavrin::room::Room>& room) {
            if (const auto self = weakSelf.lock()) {
                callback(self, status, room);
            }
        });
}

void ExpressChannelRoomService::CreateRoom(const std::shared_ptr<const tavrin::room::RoomOptions>& options,
                                           const CreateRoomCallback& callback) {
    const std::weak_ptr<ExpressChannelRoomService> weakSelf = shared_from_this();
    c_.roomService->CreateRoom(
        options, [weakSelf, callback](const std::shared_ptr<tavrin::room::RoomService>&, const RequestStatus& status,
                                      const std::shared_ptr<tavrin::room::Room>& room) {
            if (const auto self = weakSelf.lock()) {
                callback(self, status, room);
            }
        });
}

void ExpressChannelRoomService::JoinRoom(const std::string& roomId, const std::string& alias,
                                         const JoinRoomCallback& callback) {
    const std::weak_ptr<ExpressChannelRoomService> weakSelf = shared_from_this();
    c_.roomService->JoinRoom(
        roomId, alias,
        [weakSelf, callback](const std::shared_ptr<tavrin::room::RoomService>&, const RequestStatus& status,
                             const std::shared_ptr<tavrin::room::Room>& room) {
            if (const auto self = weakSelf.lock()) {
                callback(self, status, room);
            }
        });
}

// Stops the subscription before the request goes out, so media ends without waiting for the
// answer, and it stays stopped whatever status comes back. The loop itself is left in place: it
// watches the active room and reacts when that becomes null.
void ExpressChannelRoomService::LeaveRoom(const LeaveRoomCallback& callback) {
    const bool stopped = StopAndResetCurrentSubscription();
    TAVRIN_LOG(c_.logger, Debug) << *this << ": leaving room, stopped subscriber [" << ChannelRoomServiceBool(stopped)
                                 << "]";
    const std::weak_ptr<ExpressChannelRoomService> weakSelf = shared_from_this();
    c_.roomService->LeaveRoom(
        [weakSelf, callback](const std::shared_ptr<tavrin::room::RoomService>&, const RequestStatus& status) {
            if (const auto self = weakSelf.lock()) {
                callback(self, status);
            }
        });
}

// As in LeaveRoom, the subscription ends before the request is made and does not depend on its
// outcome.
void ExpressChannelRoomService::DestroyRoom(const DestroyRoomCallback& callback) {
    const bool stopped = StopAndResetCurrentSubscription();
    TAVRIN_LOG(c_.logger, Debug) << *this << ": destroying room, stopped subscriber ["
                                 << ChannelRoomServiceBool(stopped) << "]";
    const std::weak_ptr<ExpressChannelRoomService> weakSelf = shared_from_this();
    c_.roomService->DestroyRoom(
        [weakSelf, callback](const std::shared_ptr<tavrin::room::RoomService>&, const RequestStatus& status) {
            if (const auto self = weakSelf.lock()) {
                callback(self, status);
            }
        });
}

std::shared_ptr<tavrin::room::Stream> ExpressChannelRoomService::CreateStream(
    const std::string& uri, const tavrin::room::StreamType& type, const tavrin::room::TrackState& audioState,
    const tavrin::room::TrackState& videoState) {
    return c_.roomService->CreateStream(uri, type, audioState, videoState);
}

// Works on copies of the shared values and takes neither of the two mutexes, because log lines
// print the object from many callbacks. The parts are read one after another, so they may describe
// slightly different moments.
void ExpressChannelRoomService::Print(std::ostream* stream) const {
    const boost::optional<SubscriptionResult> current = currentSubscription_.Load();
    // Can be empty in two ways, as an unset optional or as a null pointer, hence the double test
    // before the members are counted.
    const boost::optional<std::shared_ptr<IRoomMemberMonitor>> monitor = roomMemberMonitor_.Load();
    const auto activeRoom = c_.roomService->GetObservableActiveRoom();
    const std::shared_ptr<tavrin::room::Room> room = activeRoom ? activeRoom->GetValue() : nullptr;
    *stream << "ExpressChannelRoomService[RoomId=" << (room ? room->GetRoomId() : std::string("NONE"))
            << ", HasFailedStreamsDueToUnauthorizedSinceLastSuccessfulSubscription="
            << ChannelRoomServiceBool(hasFailedStreamsDueToUnauthorizedSinceLastSuccessfulSubscription_.load())
            << ", CurrentSubscription="
            << (current && current->memberStream
                    ? ChannelRoomServiceMaskedUri(current->memberStream->GetModel().GetStreamUri())
                    : std::string("NONE"))
            << ", #Members=" << (monitor && *monitor ? (*monitor)->GetCurrentRoomMembers().size() : 0) << "]";
}

std::string ExpressChannelRoomService::MaskedUri(const MemberStreamPointer& memberStream) const {
    return ChannelRoomServiceMaskedUri(memberStream->GetModel().GetStreamUri());
}

// Returns whether there was something to stop.
bool ExpressChannelRoomService::StopAndResetCurrentSubscription() {
    // Exchange empties the slot and hands over its content in one call. When a rejoin and a leave
    // meet, the one that comes second finds nothing and returns false, so the same renderer and
    // subscriber are not stopped twice.
    const boost::optional<SubscriptionResult> taken = currentSubscription_.Exchange(boost::none);
    if (!taken) {
        return false;
    }
    // The renderer stops first, before the subscriber that feeds it. Either may be null in a
    // stored result, so each is tested on its own.
    if (taken->renderer) {
        taken->renderer->Stop();
    }
    if (taken->subscriber) {
        taken->subscriber->Stop("");
    }
    return true;
}

// The old subscription must be cleared before the new loop starts. The loop rejects a candidate
// whose stream id equals the current one, so the stream viewed before the rejoin could otherwise
// not be chosen again.
void ExpressChannelRoomService::OnRoomRejoined() {
    const bool stopped = StopAndResetCurrentSubscription();
    TAVRIN_LOG(c_.logger, Debug) << *this << ": We have re-joined channel, stopped existing subscription ["
                                 << ChannelRoomServiceBool(stopped) << "], will subscribe to next available stream";
    SubscribeToNextAvailableStream();
}

// Failures recorded under the earlier authentication no longer count, so those streams become
// selectable again; ended streams stay excluded. The unauthorized flag is reset together with the
// records it belongs to. No loop is started here.
void ExpressChannelRoomService::OnOnline() {
    const uint64_t cleared = c_.failedStreams->ClearAll();
    hasFailedStreamsDueToUnauthorizedSinceLastSuccessfulSubscription_.store(false);
    TAVRIN_LOG(c_.logger, Debug) << *this << ": Protocol re-authenticated. Cleared [" << cleared
                                 << "] failed streams from registry";
}

void ExpressChannelRoomService::OnStreamEnded(const std::string& streamId,
                                              const tavrin::kovra::StreamEndedReason& reason,
                                              bool endedBySubscriberStop) {
    // A stream that has ended needs no failure record any longer, whatever the reason for its end.
    c_.failedStreams->TryRemove(streamId);
    // The order of the conditions matters: TryInsert runs only when the end came from the origin
    // and not from our own stop, so a stream we stopped ourselves stays selectable. The log line
    // appears only when the insertion succeeded.
    if (!endedBySubscriberStop && api::kovra::SubscriberStreamEndedReasonHelper::HasOriginLikelyEndedForGood(reason) &&
        c_.endedStreams->TryInsert(streamId)) {
        TAVRIN_LOG(c_.logger, Debug) << *this << ": Flagging stream with id [" << streamId << "] as ended";
    }
    // Old records are removed on each stream end instead of by a timer, so an id can stay excluded
    // beyond the retention time until another stream ends.
    c_.endedStreams->ClearRecordsOlderThan(kEndedStreamRetention);
}

// Gives a single true once playing is allowed. Background permission answers at once; otherwise
// reports of being in the background are dropped until a foreground one comes. For the reports
// true, true, false, the third passes the filter and is mapped to true. Take(1) then ends the
// watch, so a later move to the background does not disturb the loop.
ExpressChannelRoomService::ObservablePointer<bool>
ExpressChannelRoomService::AppIsInForegroundOrHasBackgroundAudioPermissions() const {
    if (c_.appPermissions->CanPlayAudioInBackground()) {
        TAVRIN_LOG(c_.logger, Info) << *this << ": App has background audio permissions";
        return ExpressObservables::Just<bool>(*c_.observableFactory, true);
    }
    const std::weak_ptr<const ExpressChannelRoomService> weakSelf = shared_from_this();
    return isAppBackgrounded_
        ->Filter([weakSelf](const bool& backgrounded) {
            const auto self = weakSelf.lock();
            if (!self) {
                return false;
            }
            TAVRIN_LOG(self->c_.logger, Info)
                << *self << (backgrounded ? ": App is currently in background" : ": App is currently in foreground");
            return !backgrounded;
        })
        ->Map<bool>([](const bool& backgrounded) { return !backgrounded; })
        ->Take(1);
}

// Lets the loop go on only if no offline state is seen before the first online one. Online at once
// gives true. Offline followed by online gives nothing, because the first offline value closes the
// gate for good; the loop then stays idle until a new one is built, as OnRoomRejoined does.
ExpressChannelRoomService::ObservablePointer<bool> ExpressChannelRoomService::ProceedOnlyIfProtocolIsOnline() const {
    const std::weak_ptr<const ExpressChannelRoomService> weakSelf = shared_from_this();
    // Created per call and shared by the copies of the filter, so a rebuilt loop starts with an
    // open gate.
    const auto blocked = std::make_shared<std::atomic<bool>>(false);
    return isProtocolOnline_
        ->Filter([weakSelf, blocked](const bool& online) {
            const auto self = weakSelf.lock();
            if (!self || blocked->load()) {
                return false;
            }
            if (online) {
                TAVRIN_LOG(self->c_.logger, Info) << *self << ": Protocol is currently online";
                return true;
            }
            TAVRIN_LOG(self->c_.logger, Info) << *self << ": Protocol is currently offline";
            blocked->store(true);
            return false;
        })
        ->Take(1);
}

// An unset strategy counts as MostRecent.
bool ExpressChannelRoomService::IsMostRecent() const {
    return c_.joinChannelOptions->StreamSelectionStrategy.value_or(
               tavrin::express::StreamSelectionStrategy::MostRecent) ==
           tavrin::express::StreamSelectionStrategy::MostRecent;
}

std::chrono::milliseconds ExpressChannelRoomService::GetLoopRestartDelay() const {
    return std::chrono::milliseconds(loopRestartDelayMilliseconds_.load());
}

// Builds a complete new loop and puts it in place of the running one. The stages are chained with
// FlatMapLatest, so a newer value from an earlier stage replaces the work still going on behind
// it.
void ExpressChannelRoomService::SubscribeToNextAvailableStream() {
    const std::weak_ptr<ExpressChannelRoomService> weakSelf = shared_from_this();
    TAVRIN_LOG(c_.logger, Debug) << *this << ": looking for next available stream to subscribe to.";
    // Belongs to this loop alone, so counting of candidates starts again at 0 after each rebuild.
    const auto candidateCounter = std::make_shared<std::atomic<size_t>>(0);
    const StreamFilter streamFilter =
        std::function<bool(const MemberStreamPointer&)>([weakSelf](const MemberStreamPointer& memberStream) {
            const auto self = weakSelf.lock();
            if (!self) {
                return false;
            }
            const boost::optional<KovraStreamUri> uri = memberStream->TryGetKovraStreamUri();
            // Both registries are keyed by the stream id from a Kovra URI. A stream without such a
            // URI cannot be looked up in them and is let through.
            if (!uri) {
                return true;
            }
            // Looked up at the time of each selection, so records added or cleared while the loop
            // runs take effect without rebuilding it.
            return !self->c_.endedStreams->Contains(uri->streamId) && !self->c_.failedStreams->Contains(uri->streamId);
        });
    const auto factory = c_.observableFactory;
    auto chain =
        AppIsInForegroundOrHasBackgroundAudioPermissions()
            ->FlatMapLatest<bool>([weakSelf, factory](const bool&) -> ObservablePointer<bool> {
                const auto self = weakSelf.lock();
                return self ? self->ProceedOnlyIfProtocolIsOnline() : ExpressObservables::Empty<bool>(*factory);
            })
            ->FlatMapLatest<MemberStreamPointer>(
                [weakSelf, factory, streamFilter](const bool&) -> ObservablePointer<MemberStreamPointer> {
                    const auto self = weakSelf.lock();
                    return self ? self->FindNextKovraStream(streamFilter)
                                : ExpressObservables::Empty<MemberStreamPointer>(*factory);
                })
            ->Filter([weakSelf, candidateCounter](const MemberStreamPointer& candidate) {
                const auto self = weakSelf.lock();
                if (!self) {
                    return false;
                }
                const boost::optional<SubscriptionResult> current = self->currentSubscription_.Load();
                const boost::optional<KovraStreamUri> candidateUri = candidate->TryGetKovraStreamUri();
                const bool alreadySubscribed = current && candidateUri && current->streamId == candidateUri->streamId;
                const bool mostRecent = self->IsMostRecent();
                // Counted outside the return expression so that rejected candidates count too.
                // With another strategy than MostRecent and candidates A then B, A sees 0 and may
                // pass, B sees 1 and is refused. With MostRecent both may pass, unless one is the
                // stream already subscribed.
                const bool firstObserved = candidateCounter->fetch_add(1) == 0;
                TAVRIN_LOG(self->c_.logger, Debug)
                    << "Considering stream with URI [" << self->MaskedUri(candidate) << "]. Already subscribed ["
                    << ChannelRoomServiceBool(alreadySubscribed) << "], is most recent SSS ["
                    << ChannelRoomServiceBool(mostRecent) << "], is first observed ["
                    << ChannelRoomServiceBool(firstObserved) << "]";
                return !alreadySubscribed && (mostRecent || firstObserved);
            })
            ->FlatMapLatest<SubscriptionResult>(
                [weakSelf, factory](const MemberStreamPointer& candidate) -> ObservablePointer<SubscriptionResult> {
                    const auto self = weakSelf.lock();
                    if (!self) {
                        return ExpressObservables::Empty<SubscriptionResult>(*factory);
                    }
                    TAVRIN_LOG(self->c_.logger, Debug)
                        << *self << ": attempting to subscribe to stream with URI [" << self->MaskedUri(candidate)
                        << "] from member [" << candidate->GetOwner()->GetModel().GetObservableScreenName()->GetValue()
                        << "]";
                    return self->TrySubscribe(candidate);
                });
    std::unique_ptr<disposable::IDisposable> loop =
        chain->Subscribe(observable::Subscriber<SubscriptionResult, RequestStatus>(
            [weakSelf](const SubscriptionResult& result) {
                const auto self = weakSelf.lock();
                if (!self) {
                    return;
                }
                // A success wipes out the earlier trouble: the unauthorized flag no longer shapes
                // the status reported to the application, and the next failure starts again from
                // the initial delay.
                self->hasFailedStreamsDueToUnauthorizedSinceLastSuccessfulSubscription_.store(false);
                self->loopRestartDelayMilliseconds_.store(0);
                TAVRIN_LOG(self->c_.logger, Debug) << *self << ": successfully subscribed to stream with URI "
                                                   << self->MaskedUri(result.memberStream) << "]";
                // Stored before the callback runs, so that an application calling LeaveRoom from
                // inside it finds the subscription and stops it.
                self->currentSubscription_.Store(result);
                self->c_.subscriberCallback(RequestStatus::kOk, result.subscriber, result.renderer);
            },
            [] {},
            [weakSelf](const RequestStatus&) {
                // The status is not looked at: any error leads to the same delayed rebuild.
                if (const auto self = weakSelf.lock()) {
                    self->OnLoopFailed();
                }
            }));
    // The new loop is already subscribed when the old one is let go. If two threads rebuild at
    // once, each swaps under the lock, and the loop that is replaced is released by the thread
    // that took it out.
    std::unique_ptr<disposable::IDisposable> previous;
    {
        std::lock_guard<std::mutex> lock(subscriptionLoopMutex_);
        previous = std::move(subscriptionLoopDisposable_);
        subscriptionLoopDisposable_ = std::move(loop);
    }
    // Disposal may wait for deliveries on other threads: done outside the lock.
    previous.reset();
}

void ExpressChannelRoomService::OnLoopFailed() {
    // Rebuilt after a back-off, so that a stream that keeps failing without being flagged cannot spin.
    int64_t delay = loopRestartDelayMilliseconds_.load();
    // A delay of 0 means no failure since the last success. From an initial delay d, failures in a
    // row wait d, 2d, 4d and so on up to the maximum. The template argument of min is written out
    // because the count of a duration may have another integer type.
    delay =
        delay == 0 ? kLoopRestartInitialDelay.count() : std::min<int64_t>(delay * 2, kLoopRestartMaximumDelay.count());
    loopRestartDelayMilliseconds_.store(delay);
    const std::weak_ptr<ExpressChannelRoomService> weakSelf = shared_from_this();
    const std::shared_ptr<threading::IDispatcherWithDelay> dispatcher =
        c_.dispatcherFactory->CreateDispatcherWithDelay(c_.timerFactory);
    // The task captures the dispatcher as well, which keeps it alive while the task is held, since
    // the local pointer ends with this method.
    std::unique_ptr<disposable::IDisposable> pending = dispatcher->DispatchInCancelable(
        std::chrono::milliseconds(delay),
        [weakSelf, dispatcher] {
            if (const auto self = weakSelf.lock()) {
                self->SubscribeToNextAvailableStream();
            }
        },
        "ExpressChannelRoomService::OnLoopFailed");
    // Declared outside the block so that the handle of an earlier restart is released after the
    // mutex is free. The slot holds the latest restart, which the destructor drops.
    std::unique_ptr<disposable::IDisposable> previous;
    {
        std::lock_guard<std::mutex> lock(pendingLoopRestartMutex_);
        previous = std::move(pendingLoopRestart_);
        pendingLoopRestart_ = std::move(pending);
    }
}

// Follows the active room, then its member list, then a suitable stream. A change of room replaces
// the member monitor, and a member update runs the whole selection again, dropping the wait begun
// for the previous list. The filter is applied in each selection attempt.
ExpressChannelRoomService::ObservablePointer<ExpressChannelRoomService::MemberStreamPointer>
ExpressChannelRoomService::FindNextKovraStream(const StreamFilter& filter) {
    const std::weak_ptr<ExpressChannelRoomService> weakSelf = shared_from_this();
    const auto factory = c_.observableFactory;
    using Members = IStreamSelector::RoomMembers;
    return c_.sdkToCommonObservableAdapterFactory->CreateAdapter(c_.roomService->GetObservableActiveRoom())
        ->FlatMapLatest<Members>([weakSelf, factory](
                                     const std::shared_ptr<tavrin::room::Room>& room) -> ObservablePointer<Members> {
            const auto self = weakSelf.lock();
            if (!self) {
                return ExpressObservables::Empty<Members>(*factory);
            }
            if (!room) {
                TAVRIN_LOG(self->c_.logger, Debug) << *self << ": detected we are no longer in a room";
                // Clearing the monitor makes Print report no members. The empty observable
                // returned next ends only this inner step, so the chain still reacts when a room
                // becomes active again.
                self->roomMemberMonitor_.Store(boost::none);
                return ExpressObservables::Empty<Members>(*factory);
            }
            TAVRIN_LOG(self->c_.logger, Debug) << *self << ": detected we are in room [" << room->GetRoomId() << "]";
            const std::shared_ptr<IRoomMemberMonitor> monitor =
                self->c_.roomModelExtensionsFactory->CreateRoomMemberMonitor(room);
            // Kept for Print, which reads the member count from it.
            self->roomMemberMonitor_.Store(monitor);
            // The mapping exists for the log line; the members pass through unchanged.
            return monitor->MembersChanged()->Map<Members>([weakSelf](const Members& members) {
                if (const auto service = weakSelf.lock()) {
                    TAVRIN_LOG(service->c_.logger, Debug) << *service << ": detected member update. There are now ["
                                                          << members.size() << "] room members";
                }
                return members;
            });
        })
        ->FlatMapLatest<MemberStreamPointer>(
            [weakSelf, factory, filter](const Members& members) -> ObservablePointer<MemberStreamPointer> {
                const auto self = weakSelf.lock();
                if (!self) {
                    return ExpressObservables::Empty<MemberStreamPointer>(*factory);
                }
                // Read once, before selecting: the same value decides on clearing right away and,
                // further down, on whether to wait for the threshold.
                const boost::optional<std::chrono::milliseconds> age =
                    self->c_.failedStreams->TryGetCumulativeRetentionAge();
                if (const auto stream = self->c_.streamSelector->TrySelectFromCurrentlyRunning(members, filter)) {
                    return ExpressObservables::Just<MemberStreamPointer>(*factory, *stream);
                }
                // Nothing was selectable, so failed streams get another chance once their
                // cumulative age has reached the threshold. ClearAll stands last because it
                // changes the registry and must not run earlier; a count of 0 means the filter
                // would refuse the same streams again, so the second attempt is skipped.
                if (age && *age >= kCumulativeRetentionAgeThreshold && self->c_.failedStreams->ClearAll() > 0) {
                    self->hasFailedStreamsDueToUnauthorizedSinceLastSuccessfulSubscription_.store(false);
                    if (const auto stream = self->c_.streamSelector->TrySelectFromCurrentlyRunning(members, filter)) {
                        return ExpressObservables::Just<MemberStreamPointer>(*factory, *stream);
                    }
                }
                // The application hears about a missing stream only while it has no subscription;
                // a member update during viewing stays silent. Without one, each update that finds
                // no stream reports again.
                if (!self->currentSubscription_.Load()) {
                    // Unauthorized is reported only if the application supplied a stream token
                    // itself. Without one, the same failures are reported as kNoStreamPlaying.
                    if (self->hasFailedStreamsDueToUnauthorizedSinceLastSuccessfulSubscription_.load() &&
                        self->c_.joinChannelOptions->StreamToken) {
                        TAVRIN_LOG(self->c_.logger, Warn)
                            << *self
                            << ": Unable to subscribe to stream(s) in channel due to unauthorized. Likely cause is an "
                               "invalid/expired stream token";
                        self->c_.subscriberCallback(RequestStatus::kUnauthorized, nullptr, nullptr);
                    } else {
                        TAVRIN_LOG(self->c_.logger, Debug) << *self << ": No stream currently playing in channel";
                        self->c_.subscriberCallback(RequestStatus::kNoStreamPlaying, nullptr, nullptr);
                    }
                }
                std::vector<ObservablePointer<MemberStreamPointer>> sources;
                // Without an age there is nothing to wait for, and Select is the only source.
                if (age) {
                    sources.push_back(
                        self->WaitForCumulativeRetentionAgeToReachThresholdAndClearThenAttemptReselectingKovraStream(
                            members, filter));
                }
                sources.push_back(self->c_.streamSelector->Select(members, filter));
                // Both sources run side by side: one waits for failed streams to become selectable
                // again, the other for the selector's choice. The first stream from either wins,
                // and Take(1) drops the rest.
                return std::make_shared<observable::MergeObservable<MemberStreamPointer, RequestStatus>>(
                           sources, factory->GetUtilities(), self->c_.disposableFactory)
                    ->Take(1);
            });
}

// Covers the case where no member update comes to trigger a new selection: the passing of time
// alone makes failed streams eligible again.
ExpressChannelRoomService::ObservablePointer<ExpressChannelRoomService::MemberStreamPointer>
ExpressChannelRoomService::WaitForCumulativeRetentionAgeToReachThresholdAndClearThenAttemptReselectingKovraStream(
    const IStreamSelector::RoomMembers& members, const StreamFilter& filter) {
    const std::weak_ptr<ExpressChannelRoomService> weakSelf = shared_from_this();
    const auto factory = c_.observableFactory;
    return c_.failedStreams->CumulativeRetentionAgeIsBiggerThan(kCumulativeRetentionAgeThreshold)
        ->FlatMapLatest<MemberStreamPointer>(
            [weakSelf, factory, members,
             filter](const std::chrono::milliseconds& age) -> ObservablePointer<MemberStreamPointer> {
                const auto self = weakSelf.lock();
                if (!self) {
                    return ExpressObservables::Empty<MemberStreamPointer>(*factory);
                }
                const uint64_t cleared = self->c_.failedStreams->ClearAll();
                // The records may have gone in the meantime, through OnOnline or the immediate
                // clearing in FindNextKovraStream. Nothing new has become selectable by this step
                // then, so no attempt is made.
                if (cleared == 0) {
                    return ExpressObservables::Empty<MemberStreamPointer>(*factory);
                }
                self->hasFailedStreamsDueToUnauthorizedSinceLastSuccessfulSubscription_.store(false);
                TAVRIN_LOG(self->c_.logger, Debug)
                    << *self << ": Cleared [" << cleared << "] failed streams after cumulative retention age reached ["
                    << age.count() << "ms]. Will re-attempt to select suitable stream";
                // Uses the member list captured when the wait began. It is still the latest one,
                // because a member update replaces this wait together with its list.
                if (const auto stream = self->c_.streamSelector->TrySelectFromCurrentlyRunning(members, filter)) {
                    return ExpressObservables::Just<MemberStreamPointer>(*factory, *stream);
                }
                // Ending empty leaves the merged Select source running, so a stream can still be
                // found there.
                return ExpressObservables::Empty<MemberStreamPointer>(*factory);
            });
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
