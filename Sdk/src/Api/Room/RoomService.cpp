/*
 * Builds the room service, gives access to its self members and active room, moves work onto the
 * service thread and leaves the active room on destruction. CreateRoomService constructs the
 * object and then calls Initialize, which needs a shared owner and makes the self members before
 * it registers the handlers that use them. The two room properties start as null and are read as a
 * pair through TryGetRooms. Work for the service thread goes through TryHandOver, which reports a
 * refusal, or HandOverUntilTaken, which retries by timer. The thread recorded by
 * NoteDeliveringThread tells the destructor whether waiting for an answer makes sense.
 */
#include "Api/Room/RoomService.h"

#include "Api/Kovra/ISdkContext.h"
#include "Api/Room/Member.h"
#include "Api/Room/Room.h"
#include "Api/Room/SelfMember.h"
#include "Api/Room/Stream.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/System/Checks.h"
#include "Common/System/TavrinException.h"
#include "Peer/CommonObjectFactory.h"

#include <exception>

namespace tavrin {
namespace sdk {
namespace api {
namespace room {
namespace {

// 10000 microseconds are 10 ms, so refused work is offered again roughly 100 times a second until
// the queue takes it.
constexpr int64_t kRoomServiceHandOverRetryMicroseconds = 10000;

}  // namespace

// The context must not be null, as it is dereferenced at once. Two of the services come from its
// own getters, the other three from its common object factory.
RoomService::Services RoomService::Services::ForContext(const std::shared_ptr<const api::kovra::ISdkContext>& context) {
    Services services;
    services.observablePropertyFactory = context->GetObservablePropertyFactory();
    services.timeProvider = context->GetCommonObjectFactory()->timeProvider_;
    services.futureFactory = context->GetCommonObjectFactory()->futureFactory_;
    services.timerFactory = context->GetTimerFactory();
    services.eventHandlerFactory = context->GetCommonObjectFactory()->eventHandlerFactory_;
    return services;
}

std::shared_ptr<RoomService> RoomService::CreateRoomService(
    const std::shared_ptr<api::protocol::IProtocol>& protocol, const std::shared_ptr<Dispatcher>& dispatcher,
    const std::shared_ptr<const IRoomParticipantInfoObservableFactory>& participantInfoFactory,
    const std::shared_ptr<const api::kovra::ISdkContext>& sdkContext, const std::shared_ptr<logging::Logger>& logger) {
    return CreateRoomService(protocol, dispatcher, participantInfoFactory, sdkContext, Services::ForContext(sdkContext),
                             logger);
}

// Construction and Initialize are separate steps because shared_from_this works only once a
// shared_ptr owns the object, which is not yet so inside the constructor. The constructor is
// private, so std::make_shared cannot be used here.
std::shared_ptr<RoomService> RoomService::CreateRoomService(
    const std::shared_ptr<api::protocol::IProtocol>& protocol, const std::shared_ptr<Dispatcher>& dispatcher,
    const std::shared_ptr<const IRoomParticipantInfoObservableFactory>& participantInfoFactory,
    const std::shared_ptr<const api::kovra::ISdkContext>& sdkContext, const Services& services,
    const std::shared_ptr<logging::Logger>& logger) {
    std::shared_ptr<RoomService> service(
        new RoomService(protocol, dispatcher, participantInfoFactory, sdkContext, services, logger));
    service->Initialize();
    return service;
}

// The event handler factory is used once, for the re-joined event, and not kept; the other
// services are stored. No handler is registered yet, so nothing can call in before Initialize.
RoomService::RoomService(const std::shared_ptr<api::protocol::IProtocol>& protocol,
                         const std::shared_ptr<Dispatcher>& dispatcher,
                         const std::shared_ptr<const IRoomParticipantInfoObservableFactory>& participantInfoFactory,
                         const std::shared_ptr<const api::kovra::ISdkContext>& sdkContext, const Services& services,
                         const std::shared_ptr<logging::Logger>& logger)
    : protocol_(protocol),
      dispatcher_(dispatcher),
      observablePropertyFactory_(services.observablePropertyFactory),
      timeProvider_(services.timeProvider),
      futureFactory_(services.futureFactory),
      roomParticipantInfoObservableFactory_(participantInfoFactory),
      timerFactory_(services.timerFactory),
      sdkContext_(sdkContext),
      logger_(logger),
      roomReJoinedEventHandler_(services.eventHandlerFactory->CreateEventHandler<RoomReJoinedEventHandler>()),
      activeRoom_(ActiveRoomProperty::CreateHotObservableProperty(nullptr)),
      reconciledActiveRoom_(ActiveRoomProperty::CreateHotObservableProperty(nullptr)) {}

// Leaves the other pointer members null, both room properties among them, and does not run
// Initialize. The destructor therefore tests those properties before it reads a value.
RoomService::RoomService(std::shared_ptr<api::protocol::IProtocol> protocol,
                         std::shared_ptr<RoomReJoinedEventHandler> roomReJoinedEventHandler)
    : protocol_(std::move(protocol)), roomReJoinedEventHandler_(std::move(roomReJoinedEventHandler)) {}

// Session ID and time are read at the moment of the call, so each self member starts from a record
// of its own. HandleOnline replaces the ID when the session comes online.
api::protocol::MemberData RoomService::CreateInitialSelfData() const {
    api::protocol::MemberData data;
    data.SessionId = protocol_->GetSessionId();
    data.ScreenName = kDefaultScreenName;
    data.Role = tavrin::room::MemberRole::Audience;
    data.State = tavrin::room::MemberState::Active;
    data.LastUpdate = timeProvider_->GetSystemClockTimePoint();
    return data;
}

void RoomService::Initialize() {
    // The handlers hold the service weakly: it owns the protocol client, and a strong reference
    // kept there would form a cycle that stops the destructor from running.
    const std::weak_ptr<RoomService> weakSelf = shared_from_this();
    // Two separate members, so that the local one can differ from the reconciled one while an edit
    // is under way. Both must exist before the handlers are registered, since event handling
    // dereferences them.
    self_ = Member::CreateMember(CreateInitialSelfData(), weakSelf, observablePropertyFactory_);
    reconciledSelf_ = Member::CreateMember(CreateInitialSelfData(), weakSelf, observablePropertyFactory_);
    readOnlyReconciledSelf_ = std::make_shared<SelfMember>(reconciledSelf_);
    // The handler answers false once the service is gone. True means only that the event reached
    // OnRoomEvent; it is returned even if the service thread's queue then refuses the work.
    roomEventRegistration_ = protocol_->RegisterRoomEventHandler(
        [weakSelf](const api::protocol::IProtocol& protocol, api::protocol::RoomEventData event) {
            const auto self = weakSelf.lock();
            if (!self) {
                return false;
            }
            self->OnRoomEvent(protocol, std::move(event));
            return true;
        });
    onlineEventRegistration_ =
        protocol_->RegisterOnlineEventHandler([weakSelf](const api::protocol::IProtocol& protocol) {
            const auto self = weakSelf.lock();
            if (!self) {
                return false;
            }
            self->OnOnline(protocol);
            return true;
        });
    activeRoomSubscription_ = activeRoom_->Subscribe(
        [weakSelf](const tavrin::common::ObservableChange<std::shared_ptr<tavrin::room::Room>>& change) {
            const auto self = weakSelf.lock();
            if (!self) {
                return;
            }
            if (change.value) {
                TAVRIN_LOG(self->logger_, Info)
                    << "Room [" << change.value->GetObservableName()->GetValue() << "] is now active";
            } else {
                TAVRIN_LOG(self->logger_, Info) << "No room is currently active";
            }
        });
}

// Sends a leave request only when both copies hold a room. After OnRoomEnded has cleared them
// there is nothing to leave, and destruction neither sends nor waits.
RoomService::~RoomService() {
    if (!activeRoom_ || !reconciledActiveRoom_) {
        return;
    }
    const auto active = std::dynamic_pointer_cast<Room>(activeRoom_->GetValue());
    const auto reconciled = std::dynamic_pointer_cast<Room>(reconciledActiveRoom_->GetValue());
    if (!active || !reconciled) {
        return;
    }
    const std::string roomId = active->GetRoomId();
    // The callback captures the promise by shared pointer and not the service, so an answer that
    // arrives after the wait has ended still finds a live object. Any status resolves it: the wait
    // is for an answer, not for success.
    const auto promise = futureFactory_->CreatePromise<void>("");
    const auto future = promise->GetFuture();
    TAVRIN_LOG(logger_, Debug) << "Leaving room with ID [" << roomId << "] because room service is destroying";
    protocol_->LeaveRoom(roomId, [promise](const api::protocol::RequestStatus&, const std::string&,
                                           const std::string&) { promise->Resolve(); });
    // The answer comes on the thread that delivers the protocol client's answers: waiting there would only
    // block that thread for the full time.
    if (std::this_thread::get_id() == deliveringThread_.load()) {
        TAVRIN_LOG(logger_, Debug) << "Not waiting for the answer to leaving room with ID [" << roomId
                                   << "] on the thread that delivers it";
        return;
    }
    if (future->WaitFor(std::chrono::microseconds(kWaitTimeoutMicroseconds)) != threading::FutureStatus::Ready) {
        TAVRIN_DEBUG_ASSERT(false, "Took too long to leave room [" << roomId << "]");
    }
}

std::shared_ptr<tavrin::room::Member> RoomService::GetSelf() const {
    return self_;
}

// Returns the wrapper made in Initialize and not reconciledSelf_ itself, which stays internal to
// the service.
std::shared_ptr<tavrin::room::Member> RoomService::GetReconciledSelf() const {
    return readOnlyReconciledSelf_;
}

// This is the local copy's property; the reconciled room has no public getter.
std::shared_ptr<tavrin::common::Observable<std::shared_ptr<tavrin::room::Room>>> RoomService::GetObservableActiveRoom()
    const {
    return activeRoom_;
}

// Makes a new stream on each call and does not attach it to a member or room.
std::shared_ptr<tavrin::room::Stream> RoomService::CreateStream(const std::string& uri,
                                                                const tavrin::room::StreamType& type,
                                                                const tavrin::room::TrackState& audioState,
                                                                const tavrin::room::TrackState& videoState) {
    return std::make_shared<Stream>(uri, type, audioState, videoState, observablePropertyFactory_);
}

// Turns an exception from Dispatch into false. The work may already have been moved from by then,
// so a caller that wants to try again must keep its own hold on it, as HandOverUntilTaken does.
bool RoomService::TryHandOver(std::function<void()>&& work, const char* description) const {
    try {
        dispatcher_->GetDispatcher()->Dispatch(std::move(work), description);
        return true;
    } catch (const std::exception& exception) {
        TAVRIN_LOG(logger_, Warn) << "Service thread refused [" << description << "]: " << exception.what();
        return false;
    }
}

// The description is kept as a bare pointer across retries, so it must outlive them, as a string
// literal does.
void RoomService::HandOverUntilTaken(std::function<void()>&& work, const char* description) const {
    // Each try passes a small wrapper around this one shared function. A refusal destroys only the
    // wrapper, and the work is still there for the next try.
    auto shared = std::make_shared<std::function<void()>>(std::move(work));
    if (TryHandOver([shared] { (*shared)(); }, description)) {
        return;
    }
    // The strong reference keeps the service alive until the work is taken. If three tries are
    // refused, the fourth comes about 30 ms after the first.
    auto self = std::const_pointer_cast<RoomService>(shared_from_this());
    const auto timer = timerFactory_->CreateTimer(std::chrono::microseconds(kRoomServiceHandOverRetryMicroseconds), "");
    timer->RegisterTimeoutHandler([self, shared, description](const std::shared_ptr<environment::ITimer>&) {
        self->HandOverUntilTaken([shared] { (*shared)(); }, description);
    });
    timer->Start();
}

// Calls on the service thread are left out, so that it is not mistaken for the delivering thread.
// Otherwise a destructor running there would skip its wait for the leave answer.
void RoomService::NoteDeliveringThread() const {
    if (!dispatcher_->GetDispatcher()->RunningInThisThread()) {
        deliveringThread_.store(std::this_thread::get_id());
    }
}

// Both outputs are written even when the result is false, so one may be set and the other null;
// use them only after true. The casts also give null for a room that is not of this namespace's
// Room class.
bool RoomService::TryGetRooms(std::shared_ptr<Room>* active, std::shared_ptr<Room>* reconciled) const {
    *active = std::dynamic_pointer_cast<Room>(activeRoom_->GetValue());
    *reconciled = std::dynamic_pointer_cast<Room>(reconciledActiveRoom_->GetValue());
    return *active && *reconciled;
}

}  // namespace room
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
