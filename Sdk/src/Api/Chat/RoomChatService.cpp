/*
 * Keeps a chat's state in step with the room service's active room. Room changes and re-joins
 * arrive on other threads, are dispatched, and end in TakeUpActiveRoom, which compares the room
 * they carry with the one active at that moment, switches chat on or off, clears the list on a
 * change and starts a history fetch. The fetch's answer comes back through a callback that knows
 * the room only by its id. Construction has two phases: the constructor builds the properties,
 * then Initialize connects the service to its event sources, which needs a shared pointer to exist
 * already.
 */
#include "Api/Chat/RoomChatService.h"

#include "Api/Chat/CountedSubscriptionsObservable.h"

#include "Sdk/Room/RoomService.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/BackoffDelayCalculator.h"
#include "Common/Network/BackoffDelayCalculatorFactory.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/Subscriber.h"
#include "Common/Threading/ThreadsafeDispatcherWithDelay.h"

#include <exception>
#include <functional>
#include <limits>
#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace chat {

namespace {

constexpr const char* kRoomChatServiceNotInRoom = "<not in room>";

using RoomChatServiceAnnouncements =
    observable::IObservable<RoomChatService::ChatMessagePointer, tavrin::common::RequestStatus>;

// The subject's messages, with every live subscription counted: the merge leaves out what nobody follows.
std::shared_ptr<RoomChatServiceAnnouncements> RoomChatServiceCountedSubscriptions(
    const observable::ObservableFactory& factory, const std::shared_ptr<RoomChatServiceAnnouncements>& subject,
    const std::shared_ptr<std::atomic<size_t>>& subscriptions) {
    // The counter is shared with the service, which reads it to learn whether added messages have
    // a follower; the subject itself is left uncounted.
    return std::make_shared<
        CountedSubscriptionsObservable<RoomChatService::ChatMessagePointer, tavrin::common::RequestStatus>>(
        subject, subscriptions, factory.GetUtilities()->GetDisposableFactory());
}

}  // namespace

std::shared_ptr<RoomChatService> RoomChatService::CreateRoomChatService(
    unsigned long batchSize, const std::shared_ptr<tavrin::room::RoomService>& roomService,
    const std::shared_ptr<event::EventHandler<>>& roomRejoinedEvent,
    const std::shared_ptr<api::protocol::IProtocol>& protocol,
    const std::shared_ptr<threading::ThreadsafeDispatcherWithDelay>& dispatcher,
    const std::shared_ptr<const api::common::ObservablePropertyFactory>& observablePropertyFactory,
    const std::shared_ptr<observable::ObservableFactory>& observableFactory,
    const std::shared_ptr<const network::BackoffDelayCalculatorFactory>& backoffDelayCalculatorFactory,
    const std::shared_ptr<network::ITimerFactory>& timerFactory, const std::shared_ptr<logging::Logger>& logger,
    const std::unordered_set<std::string>& mimeTypes) {
    // Initialize calls shared_from_this, which works only once a shared_ptr owns the object, so
    // the wiring cannot move into the constructor.
    auto service = std::make_shared<RoomChatService>(batchSize, roomService, roomRejoinedEvent, protocol, dispatcher,
                                                     observablePropertyFactory, observableFactory,
                                                     backoffDelayCalculatorFactory, timerFactory, logger, mimeTypes);
    service->Initialize();
    return service;
}

// Members are initialised in the order the class declares them, not the order written here.
// lastChatMessage_ copies the subject, the counter and the factory into its lambda, so those three
// must stay declared before it; the same holds for timerFactory_ and fetchTimeout_. The lambda
// captures these pointers rather than this, so a property that a caller still holds does not reach
// into a destroyed service.
RoomChatService::RoomChatService(
    unsigned long batchSize, const std::shared_ptr<tavrin::room::RoomService>& roomService,
    const std::shared_ptr<event::EventHandler<>>& roomRejoinedEvent,
    const std::shared_ptr<api::protocol::IProtocol>& protocol,
    const std::shared_ptr<threading::ThreadsafeDispatcherWithDelay>& dispatcher,
    const std::shared_ptr<const api::common::ObservablePropertyFactory>& observablePropertyFactory,
    const std::shared_ptr<observable::ObservableFactory>& observableFactory,
    const std::shared_ptr<const network::BackoffDelayCalculatorFactory>& backoffDelayCalculatorFactory,
    const std::shared_ptr<network::ITimerFactory>& timerFactory, const std::shared_ptr<logging::Logger>& logger,
    const std::unordered_set<std::string>& mimeTypes)
    : batchSize_(batchSize),
      roomService_(roomService),
      roomRejoinedEvent_(roomRejoinedEvent),
      protocol_(protocol),
      dispatcher_(dispatcher),
      observablePropertyFactory_(observablePropertyFactory),
      observableFactory_(observableFactory),
      backoffDelayCalculatorFactory_(backoffDelayCalculatorFactory),
      timerFactory_(timerFactory),
      logger_(logger),
      mimeTypes_(mimeTypes),
      chatEnabled_(ChatEnabledProperty::CreateHotObservableProperty(false)),
      newChatMessageSubject_(observableFactory_->CreateSubject<ChatMessagePointer, tavrin::common::RequestStatus>()),
      chatMessages_(ChatMessagesProperty::CreateHotObservableProperty(ChatMessageList())),
      backoffDelayCalculator_(backoffDelayCalculatorFactory_->CreateBackoffDelayCalculator(
          network::BackoffDelayCalculatorFactory::kDefaultMaximumDelay)),
      lastChatMessageSubscriptions_(std::make_shared<std::atomic<size_t>>(0)),
      lastChatMessage_(std::make_shared<LastChatMessageProperty>(
          [subject = newChatMessageSubject_, subscriptions = lastChatMessageSubscriptions_,
           factory = observableFactory_]() -> std::shared_ptr<LastChatMessageProperty::InternalObservable> {
              return RoomChatServiceCountedSubscriptions(*factory, subject, subscriptions);
          })),
      fetchTimeout_(
          std::make_shared<ReusableTimeout>(timerFactory_, std::chrono::milliseconds(kFetchTimeoutMilliseconds))) {
    // Printing *this reads the active room, so roomService_ must be non-null and set by now.
    TAVRIN_LOG(logger_, Info) << *this << ": Instantiating";
}

void RoomChatService::Initialize() {
    // Every handler below holds the service weakly, so the event sources do not keep it alive, and
    // an event that comes after its end finds nothing to call.
    const std::weak_ptr<RoomChatService> weakSelf = shared_from_this();
    roomConversationEventRegistration_ = protocol_->RegisterRoomConversationEventHandler(
        api::protocol::IProtocol::RoomConversationEventHandler::CreateEventListener(
            &RoomChatService::OnRoomConversationEvent, weakSelf, std::placeholders::_1, std::placeholders::_2));
    roomRejoinedEventRegistration_ = roomRejoinedEvent_->AddListener(
        event::EventHandler<>::CreateEventListener(&RoomChatService::OnRoomRejoined, weakSelf),
        "RoomChatService::OnRoomRejoined");
    // The property delivers the room active now at once, then every change.
    activeRoomSubscription_ = roomService_->GetObservableActiveRoom()->Subscribe(
        [weakSelf](const tavrin::common::ObservableChange<RoomPointer>& change) {
            if (const auto self = weakSelf.lock()) {
                // The first delivery counts as a change too, so a room that was active before the
                // service existed gets the same take-up as a later one.
                self->OnActiveRoomChangedOrRejoined(true, change.value);
            }
        });
}

std::shared_ptr<tavrin::common::Observable<bool>> RoomChatService::GetObservableChatEnabled() const {
    return chatEnabled_;
}

std::shared_ptr<tavrin::common::Observable<RoomChatService::ChatMessagePointer>>
RoomChatService::GetObservableLastChatMessage() const {
    return lastChatMessage_;
}

std::shared_ptr<tavrin::common::Observable<RoomChatService::ChatMessageList>>
RoomChatService::GetObservableChatMessages() const {
    return chatMessages_;
}

void RoomChatService::Print(std::ostream* stream) const {
    // Read once, so that the null check and the id concern the same room even if the active room
    // changes meanwhile.
    const auto room = GetActiveRoom();
    *stream << "RoomChatService[This=" << static_cast<const void*>(this)
            << ", ActiveRoomId=" << (room ? room->GetRoomId() : std::string(kRoomChatServiceNotInRoom)) << "]";
}

RoomChatService::RoomPointer RoomChatService::GetActiveRoom() const {
    return roomService_->GetObservableActiveRoom()->GetValueOrDefault();
}

// A refused step is logged and dropped, not retried. Only exceptions derived from std::exception
// are turned into false; others reach the caller.
bool RoomChatService::TryDispatch(std::function<void()>&& work, const char* description) const {
    try {
        dispatcher_->Dispatch(std::move(work), description);
        return true;
    } catch (const std::exception& exception) {
        TAVRIN_LOG(logger_, Error) << *this << ": Unable to dispatch [" << description << "]: " << exception.what();
        return false;
    }
}

void RoomChatService::OnRoomRejoined() {
    // Taken when the event arrives, because the active room may differ by the time the step runs.
    // With a re-join of room A followed by a switch to B, the step finds A's id against B's and
    // does nothing; the switch brings its own take-up.
    const RoomPointer roomAtEvent = GetActiveRoom();
    const std::weak_ptr<RoomChatService> weakSelf = shared_from_this();
    TryDispatch(
        [weakSelf, roomAtEvent] {
            const auto self = weakSelf.lock();
            if (!self) {
                return;
            }
            const RoomPointer room = self->GetActiveRoom();
            // The re-join concerns a room that is no longer active.
            if (!room || !roomAtEvent || room->GetRoomId() != roomAtEvent->GetRoomId()) {
                return;
            }
            TAVRIN_LOG(self->logger_, Debug)
                << *self << ": RoomChatService received room rejoined event. Have active room [" << std::boolalpha
                << true << "]";
            // False keeps the messages held so far, as the room is the same. This dispatches once
            // more, and TakeUpActiveRoom checks the active room again.
            self->OnActiveRoomChangedOrRejoined(false, room);
        },
        "void tavrin::sdk::api::chat::RoomChatService::OnRoomRejoined()");
}

// The step holds its own copy of the room pointer, so the room lives at least until the step has
// run.
void RoomChatService::OnActiveRoomChangedOrRejoined(bool activeRoomChanged, const RoomPointer& room) {
    const std::weak_ptr<RoomChatService> weakSelf = shared_from_this();
    TryDispatch(
        [weakSelf, activeRoomChanged, room] {
            if (const auto self = weakSelf.lock()) {
                self->TakeUpActiveRoom(activeRoomChanged, room);
            }
        },
        "void tavrin::sdk::api::chat::RoomChatService::OnActiveRoomChangedOrRejoined(bool, const RoomPointer&)");
}

// Runs on the dispatcher and trusts the room active now over the one passed in. If changes to A
// and then B are queued and B is active already when A's step runs, that step returns at the id
// check and only B's step fetches. Each take-up that fetches makes a new RetryContext, so its
// retry count starts at zero.
void RoomChatService::TakeUpActiveRoom(bool activeRoomChanged, const RoomPointer& room) {
    const RoomPointer active = GetActiveRoom();
    // Checked before the passed room: a step queued for room A still switches chat off if no room
    // is active when it runs.
    if (!active) {
        // No room any more: chat is off and the old room's messages go.
        chatEnabled_->SetValue(false);
        ClearMessages();
        return;
    }
    // Overtaken by a later change, whose own step takes the room up.
    if (!room || room->GetRoomId() != active->GetRoomId()) {
        return;
    }
    chatEnabled_->SetValue(true);
    // Cleared before the fetch, so that the old room's messages never mix with the new room's
    // history. A re-join skips this and lets the history merge into the list.
    if (activeRoomChanged) {
        ClearMessages();
    }
    // Reset for a re-join as well as a change, since both fetch the history anew.
    initialChatHistoryReceived_ = false;

    const std::weak_ptr<RoomChatService> weakSelf = shared_from_this();
    const std::string roomId = room->GetRoomId();
    const FetchCallback onFetched = [weakSelf, roomId, activeRoomChanged](api::protocol::RequestStatus status,
                                                                          const std::string& statusText,
                                                                          const FetchedMessages& messages) {
        const auto self = weakSelf.lock();
        if (!self) {
            return;
        }
        if (status == api::protocol::RequestStatus::Ok) {
            // The id goes along with the page because the active room may have changed while the
            // request was under way.
            self->OnMessagesReceived(roomId, messages);
            return;
        }
        // A failure for a room that has been left no longer matters and is passed over silently.
        if (self->IsActiveRoom(roomId)) {
            TAVRIN_LOG(self->logger_, Warn)
                << *self << ": Failed to retrieve messages after active room was "
                << (activeRoomChanged ? "changed" : "rejoined") << " with status [" << statusText << "]";
        }
    };
    // Retried until the history arrives, the room changes or the service goes.
    FetchRoomMessages(room, {api::protocol::RoomConversationOption::Subscribe}, batchSize_, boost::none, boost::none,
                      onFetched, std::make_shared<RetryContext>(std::numeric_limits<uint64_t>::max()));
}

// Empties the messages waiting for the initial history along with the list; otherwise the old
// room's waiting ones would remain for the next room. messages_ is emptied before it is published,
// which keeps it equal to what chatMessages_ holds.
void RoomChatService::ClearMessages() {
    cachedMessages_.clear();
    messages_.clear();
    if (chatMessages_->HasValue()) {
        chatMessages_->SetValue(messages_);
    }
}

// Compares ids rather than pointers, so another Room object with the same id still counts as the
// active room. False when no room is active.
bool RoomChatService::IsActiveRoom(const std::string& roomId) const {
    const RoomPointer active = GetActiveRoom();
    return active && active->GetRoomId() == roomId;
}

}  // namespace chat
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
