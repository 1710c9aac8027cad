/*
 * Turns the caller's requests to look up, create, join, leave or destroy a room into protocol
 * calls and reports the result through the caller's callback. The public method hands work to the
 * service thread, a Request method there sends the call, and an On method takes the answer and
 * hands over once more before it builds or changes rooms. Join, leave and destroy act on
 * activeRoom_ and reconciledActiveRoom_, which are set and cleared as a pair; info and create only
 * build a Room for the callback. When a hand-over is refused, the callback gets kCapacity on the
 * thread that tried it.
 */
#include "Api/Room/Member.h"
#include "Api/Room/Room.h"
#include "Api/Room/RoomOptions.h"
#include "Api/Room/RoomService.h"

#include "Sdk/Api/Common/RequestStatusHelper.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Logging/StreamableCollection.h"
#include "Common/System/Checks.h"

#include <boost/none.hpp>

namespace tavrin {
namespace sdk {
namespace api {
namespace room {
namespace {

using RoomRequestStatus = tavrin::common::RequestStatus;

// Lets the protocol call tell an identifier that was not given from one that was: "" gives
// boost::none, "abc" gives an optional holding "abc".
boost::optional<std::string> RoomRequestPresentIfNotEmpty(const std::string& value) {
    return value.empty() ? boost::none : boost::optional<std::string>(value);
}

std::string RoomRequestOrNotAvailable(const boost::optional<std::string>& value) {
    return value ? *value : std::string("N/A");
}

// Holds a reference and no copy, so it may be used only while the optional it was built from is
// alive. RequestRoomInfo builds one as a temporary and streams it within the same log statement.
struct RoomRequestRoomText {
    const boost::optional<api::protocol::RoomData>& room;
};

// Tests the optional first, so that an answer without a room can be logged without dereferencing
// an empty value.
std::ostream& operator<<(std::ostream& stream, const RoomRequestRoomText& text) {
    if (text.room) {
        return stream << *text.room;
    }
    return stream << "N/A";
}

}  // namespace

// Id and alias are not checked here: either or both may be empty, and RequestRoomInfo then passes
// boost::none in their place. The callback is mandatory because failures are reported through it
// too.
void RoomService::GetRoomInfo(const std::string& roomId, const std::string& alias,
                              const GetRoomInfoCallback& callback) {
    TAVRIN_CHECK(static_cast<bool>(callback), "GetRoomInfo needs a callback");
    const auto self = shared_from_this();
    // The lambda copies id, alias and callback, since the caller's references may be gone by the
    // time it runs, and its share in self keeps the service alive until then.
    if (!TryHandOver([self, roomId, alias, callback] { self->RequestRoomInfo(roomId, alias, callback); },
                     __PRETTY_FUNCTION__)) {
        callback(self, RoomRequestStatus::kCapacity, nullptr);
    }
}

// Validates on the calling thread, so that RequestCreateRoom can rely on options of the SDK's own
// type with a name or alias and a room type. A rejected request gets kBadRequest before this
// method returns, and nothing is handed over.
void RoomService::CreateRoom(const std::shared_ptr<const tavrin::room::RoomOptions>& options,
                             const CreateRoomCallback& callback) {
    TAVRIN_CHECK(static_cast<bool>(callback), "CreateRoom needs a callback");
    const auto self = shared_from_this();
    // Casting a null pointer gives null, so missing options are rejected by the same test as
    // options of a foreign type.
    const auto sdkOptions = std::dynamic_pointer_cast<const RoomOptions>(options);
    if (!sdkOptions) {
        TAVRIN_DEBUG_ASSERT(false, "Room options are of wrong type");
        callback(self, RoomRequestStatus::kBadRequest, nullptr);
        return;
    }
    // An identifier counts only when it is both set and non-empty. Name "" with alias "lobby"
    // passes because of the alias; name "" with no alias is rejected.
    const bool hasName = sdkOptions->GetName() && !sdkOptions->GetName()->empty();
    const bool hasAlias = sdkOptions->GetAlias() && !sdkOptions->GetAlias()->empty();
    if (!hasName && !hasAlias) {
        TAVRIN_DEBUG_ASSERT(false, "Room options need to contain non-empty room name or alias");
        callback(self, RoomRequestStatus::kBadRequest, nullptr);
        return;
    }
    // RequestCreateRoom dereferences the type without a test, so an unset one has to stop here.
    // Description and options need no such check because they get defaults there.
    if (!sdkOptions->GetType()) {
        TAVRIN_DEBUG_ASSERT(false, "Room options need to contain room type");
        callback(self, RoomRequestStatus::kBadRequest, nullptr);
        return;
    }
    if (!TryHandOver([self, sdkOptions, callback] { self->RequestCreateRoom(sdkOptions, callback); },
                     __PRETTY_FUNCTION__)) {
        callback(self, RoomRequestStatus::kCapacity, nullptr);
    }
}

// Does not test whether a room is already active; a successful answer replaces the active pair in
// InitializeRoomAndBuildCache. As with GetRoomInfo, empty strings are accepted and mean that the
// identifier is not given.
void RoomService::JoinRoom(const std::string& roomId, const std::string& alias, const JoinRoomCallback& callback) {
    TAVRIN_CHECK(static_cast<bool>(callback), "JoinRoom needs a callback");
    const auto self = shared_from_this();
    if (!TryHandOver([self, roomId, alias, callback] { self->RequestJoinRoom(roomId, alias, callback); },
                     __PRETTY_FUNCTION__)) {
        callback(self, RoomRequestStatus::kCapacity, nullptr);
    }
}

// Takes no room id: RequestLeaveOrDestroy reads the active room when the work runs, so a room that
// became active between this call and that moment is the one that is left.
void RoomService::LeaveRoom(const LeaveRoomCallback& callback) {
    TAVRIN_CHECK(static_cast<bool>(callback), "LeaveRoom needs a callback");
    const auto self = shared_from_this();
    if (!TryHandOver([self, callback] { self->RequestLeaveOrDestroy(LeaveKind::kLeave, callback); },
                     __PRETTY_FUNCTION__)) {
        callback(self, RoomRequestStatus::kCapacity);
    }
}

// Follows the same path as LeaveRoom, but the kind changes the outcome without an active room:
// destroying then reports kFailed, where leaving reports kOk.
void RoomService::DestroyRoom(const DestroyRoomCallback& callback) {
    TAVRIN_CHECK(static_cast<bool>(callback), "DestroyRoom needs a callback");
    const auto self = shared_from_this();
    if (!TryHandOver([self, callback] { self->RequestLeaveOrDestroy(LeaveKind::kDestroy, callback); },
                     __PRETTY_FUNCTION__)) {
        callback(self, RoomRequestStatus::kCapacity);
    }
}

void RoomService::RequestRoomInfo(const std::string& roomId, const std::string& alias,
                                  const GetRoomInfoCallback& callback) {
    const auto optionalRoomId = RoomRequestPresentIfNotEmpty(roomId);
    const auto optionalAlias = RoomRequestPresentIfNotEmpty(alias);
    TAVRIN_LOG(logger_, Info) << "GetRoomInfo: room id [" << roomId << "], alias [" << alias << "]";
    // The pending protocol call holds only a weak pointer, so it does not keep the service alive.
    // If the service is gone when the answer comes, the handler returns at once, as there is no
    // service left to log with or to pass to the callback.
    const std::weak_ptr<RoomService> weakSelf = shared_from_this();
    protocol_->GetRoomInfo(
        optionalRoomId, optionalAlias,
        [weakSelf, optionalRoomId, optionalAlias, callback](const api::protocol::RequestStatus& status,
                                                            const std::string& statusText,
                                                            const api::protocol::JoinGetInfoRoomReponseData& data) {
            const auto self = weakSelf.lock();
            if (!self) {
                return;
            }
            self->NoteDeliveringThread();
            if (status != api::protocol::RequestStatus::Ok) {
                TAVRIN_LOG(self->logger_, Warn)
                    << "Retrieving room info with ID [" << RoomRequestOrNotAvailable(optionalRoomId) << "], alias ["
                    << RoomRequestOrNotAvailable(optionalAlias) << "] failed with status [" << statusText << "]";
            } else {
                TAVRIN_LOG(self->logger_, Debug)
                    << "Received room info [" << RoomRequestRoomText{data.room} << "] with members ["
                    << logging::MakeStreamableCollection(data.members) << "]";
            }
            // The status enum only chose the log line above. The result the caller sees is
            // converted from the status text, and OnGetRoomInfo goes by that converted value.
            self->OnGetRoomInfo(data, callback, api::common::RequestStatusHelper::FromString(statusText));
        });
}

// Takes the answer on the delivering thread and moves the building of the room to a second
// hand-over. The data is copied into the lambda because the protocol's reference is only good for
// the duration of its call.
void RoomService::OnGetRoomInfo(const api::protocol::JoinGetInfoRoomReponseData& data, const JoinRoomCallback& callback,
                                tavrin::common::RequestStatus status) {
    const auto self = shared_from_this();
    if (TryHandOver(
            [self, data, callback, status] {
                std::shared_ptr<Room> room;
                // Both conditions are needed: a kOk answer may still hold no room, and
                // dereferencing it would be undefined. In that case the callback gets kOk with a
                // null room, so a receiver has to test the pointer as well as the status.
                if (status == RoomRequestStatus::kOk && data.room) {
                    room = Room::CreateRoom(*data.room, self->self_, self, self->observablePropertyFactory_,
                                            self->roomParticipantInfoObservableFactory_, self->logger_, "");
                    // Members are added before the callback sees the room. The room is not stored
                    // in activeRoom_, so asking for information does not change which room is
                    // active.
                    room->AddMembers(data.members, true);
                }
                callback(self, status, room);
            },
            __PRETTY_FUNCTION__)) {
        return;
    }
    // Reached only when the hand-over was refused, so the callback runs exactly once on either
    // path.
    callback(self, RoomRequestStatus::kCapacity, nullptr);
}

// Builds the protocol data from validated options, sends it, and reduces the answer to one status
// for OnRoomCreated. The data is captured by the handler so that a failure can be logged with what
// was asked for.
void RoomService::RequestCreateRoom(const std::shared_ptr<const tavrin::room::RoomOptions>& options,
                                    const CreateRoomCallback& callback) {
    // The unchecked cast relies on CreateRoom having done the dynamic cast first; calling this
    // with another implementation of the options would be undefined behaviour.
    const auto& sdkOptions = static_cast<const RoomOptions&>(*options);
    // Unset name, description and options become empty values, while an unset alias stays unset. A
    // room requested by alias alone is therefore sent with the name "".
    const api::protocol::RoomData data(
        boost::none, sdkOptions.GetAlias(), sdkOptions.GetName().value_or(""), sdkOptions.GetDescription().value_or(""),
        *sdkOptions.GetType(), sdkOptions.GetOptions().value_or(std::vector<std::string>()), boost::none, boost::none);
    TAVRIN_LOG(logger_, Info) << "CreateRoom: room data [" << data << "]";
    const std::weak_ptr<RoomService> weakSelf = shared_from_this();
    protocol_->CreateRoom(
        data, [weakSelf, data, callback](const api::protocol::RequestStatus& status, const std::string& statusText,
                                         const boost::optional<api::protocol::RoomData>& created) {
            const auto self = weakSelf.lock();
            if (!self) {
                return;
            }
            self->NoteDeliveringThread();
            // Three cases set this value: a failed status is converted from its text, an Ok answer
            // with a room gives kOk, and an Ok answer without one gives kFailed.
            tavrin::common::RequestStatus converted;
            if (status != api::protocol::RequestStatus::Ok) {
                TAVRIN_LOG(self->logger_, Warn)
                    << "Creating room with data [" << data << "] failed with status [" << statusText << "]";
                converted = api::common::RequestStatusHelper::FromString(statusText);
            } else if (created) {
                TAVRIN_LOG(self->logger_, Debug) << "Created or loaded existing room [" << *created << "]";
                converted = RoomRequestStatus::kOk;
            } else {
                // A broken answer: the caller hears of it instead of waiting for ever.
                TAVRIN_LOG(self->logger_, Error) << "Create room request was successful, but no room data was provided";
                logging::Logger::Flush();
                converted = RoomRequestStatus::kFailed;
            }
            self->OnRoomCreated(created, callback, converted);
        });
}

// Builds the room for the caller after a second hand-over. Creating does not join: activeRoom_
// stays as it was and no members are added.
void RoomService::OnRoomCreated(const boost::optional<api::protocol::RoomData>& data,
                                const CreateRoomCallback& callback, tavrin::common::RequestStatus status) {
    const auto self = shared_from_this();
    if (TryHandOver(
            [self, data, callback, status] {
                std::shared_ptr<Room> room;
                if (status == RoomRequestStatus::kOk && data) {
                    room = Room::CreateRoom(*data, self->self_, self, self->observablePropertyFactory_,
                                            self->roomParticipantInfoObservableFactory_, self->logger_, "");
                }
                callback(self, status, room);
            },
            __PRETTY_FUNCTION__)) {
        return;
    }
    callback(self, RoomRequestStatus::kCapacity, nullptr);
}

void RoomService::RequestJoinRoom(const std::string& roomId, const std::string& alias,
                                  const JoinRoomCallback& callback) {
    const auto optionalRoomId = RoomRequestPresentIfNotEmpty(roomId);
    const auto optionalAlias = RoomRequestPresentIfNotEmpty(alias);
    // The member state is copied here, on the service thread, and the same copy is sent and later
    // logged, so edits made while the request is out do not show up in the failure message.
    const api::protocol::MemberData selfData = Member::GetCurrentState(self_);
    TAVRIN_LOG(logger_, Info) << "JoinRoom: roomId [" << roomId << "], alias [" << alias << "]. Member data ["
                              << selfData << "]";
    const std::weak_ptr<RoomService> weakSelf = shared_from_this();
    protocol_->JoinRoom(
        optionalRoomId, optionalAlias, selfData, {},
        [weakSelf, optionalRoomId, optionalAlias, selfData, callback](
            const api::protocol::RequestStatus& status, const std::string& statusText,
            const api::protocol::JoinGetInfoRoomReponseData& data) {
            const auto self = weakSelf.lock();
            if (!self) {
                return;
            }
            self->NoteDeliveringThread();
            if (status != api::protocol::RequestStatus::Ok) {
                TAVRIN_LOG(self->logger_, Warn)
                    << "Joining room with ID [" << RoomRequestOrNotAvailable(optionalRoomId) << "], alias ["
                    << RoomRequestOrNotAvailable(optionalAlias) << "], and member data [" << selfData
                    << "] failed with status [" << statusText << "]";
            } else {
                TAVRIN_LOG(self->logger_, Debug) << "Joined room, data [" << data << "]";
            }
            self->OnRoomJoined(data, callback, api::common::RequestStatusHelper::FromString(statusText));
        });
}

// Applies a join answer on the service thread, where InitializeRoomAndBuildCache asserts that it
// runs. The status can be lowered from kOk to kFailed when the answer lacks the room or the self
// member, and then the active pair is left untouched.
void RoomService::OnRoomJoined(const api::protocol::JoinGetInfoRoomReponseData& data, const JoinRoomCallback& callback,
                               tavrin::common::RequestStatus status) {
    const auto self = shared_from_this();
    if (TryHandOver(
            [self, data, callback, status] {
                tavrin::common::RequestStatus outcome = status;
                if (status == RoomRequestStatus::kOk) {
                    // A broken answer fails the join rather than leaving the caller waiting.
                    if (!data.room) {
                        TAVRIN_DEBUG_ASSERT(false, "Join room response does not contain room model data");
                        outcome = RoomRequestStatus::kFailed;
                    } else if (!data.self) {
                        TAVRIN_DEBUG_ASSERT(false, "Join room response does not contain self member model data");
                        outcome = RoomRequestStatus::kFailed;
                    } else {
                        self->InitializeRoomAndBuildCache(*data.room, data.members, *data.self);
                    }
                }
                // After a successful join this is the local room that InitializeRoomAndBuildCache
                // has just stored, so the value has to be read after that call.
                callback(self, outcome, self->activeRoom_->GetValue());
            },
            __PRETTY_FUNCTION__)) {
        return;
    }
    callback(self, RoomRequestStatus::kCapacity, nullptr);
}

// Builds two rooms from one answer. The local one carries edits the application has not committed
// yet; the reconciled one is the reference that RevertRoomChanges copies back. Both use the same
// member list, so they start out equal.
void RoomService::InitializeRoomAndBuildCache(const api::protocol::RoomData& room,
                                              const std::vector<api::protocol::MemberData>& members,
                                              const api::protocol::MemberData& self) {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    // Called service because the name self is taken by the member data in this method.
    const auto service = shared_from_this();
    // Both copies of the self member take the server's state before a room is built around them.
    // Passing the state's own LastUpdate keeps its time stamp in the update.
    self_->Update(self.GetFullUpdate(self.LastUpdate));
    reconciledSelf_->Update(self.GetFullUpdate(self.LastUpdate));
    const auto local = Room::CreateRoom(room, self_, service, observablePropertyFactory_,
                                        roomParticipantInfoObservableFactory_, logger_, "local");
    local->AddMembers(members, true);
    const auto reconciled = Room::CreateRoom(room, reconciledSelf_, service, observablePropertyFactory_,
                                             roomParticipantInfoObservableFactory_, logger_, "reconciled");
    reconciled->AddMembers(members, true);
    // Stored last, when both rooms have their members, so that a reader of activeRoom_ does not
    // find a half-filled room.
    activeRoom_->SetValue(local);
    reconciledActiveRoom_->SetValue(reconciled);
}

void RoomService::RequestLeaveOrDestroy(LeaveKind kind, const LeaveRoomCallback& callback) {
    const auto active = activeRoom_->GetValue();
    // Having no active room is already the goal of a leave, so that reports kOk, while a destroy
    // has nothing to act on and reports kFailed. The protocol is not called in either case.
    if (!active) {
        callback(shared_from_this(), kind == LeaveKind::kLeave ? RoomRequestStatus::kOk : RoomRequestStatus::kFailed);
        return;
    }
    // Copied now because the active room may change before the answer arrives;
    // OnRoomLeftOrDestroyed compares this id with the room active then.
    const std::string roomId = active->GetRoomId();
    const std::weak_ptr<RoomService> weakSelf = shared_from_this();
    // One handler serves both protocol calls; the captured kind only selects the log text.
    auto handler = [weakSelf, kind, roomId, callback](const api::protocol::RequestStatus& status,
                                                      const std::string& statusText, const std::string&) {
        const auto self = weakSelf.lock();
        if (!self) {
            return;
        }
        self->NoteDeliveringThread();
        if (status != api::protocol::RequestStatus::Ok) {
            TAVRIN_LOG(self->logger_, Warn)
                << (kind == LeaveKind::kLeave ? "Failed to leave room with ID [" : "Failed to destroy room with ID [")
                << roomId << "] with status [" << statusText << "]";
        } else {
            TAVRIN_LOG(self->logger_, Debug)
                << (kind == LeaveKind::kLeave ? "Left room with ID [" : "Destroy room with ID [") << roomId << "]";
        }
        self->OnRoomLeftOrDestroyed(roomId, callback, api::common::RequestStatusHelper::FromString(statusText));
    };
    if (kind == LeaveKind::kLeave) {
        TAVRIN_LOG(logger_, Info) << "LeaveRoom: room id [" << roomId << "]";
        protocol_->LeaveRoom(roomId, handler);
    } else {
        TAVRIN_LOG(logger_, Info) << "DestroyRoom: room id [" << roomId << "]";
        protocol_->DestroyRoom(roomId, handler);
    }
}

// Clears both rooms only after the server confirmed the request. For example, if "A" was left but
// "B" is active when the answer is processed, the ids differ and the pair stays, yet the callback
// still gets kOk for "A".
void RoomService::OnRoomLeftOrDestroyed(const std::string& roomId, const LeaveRoomCallback& callback,
                                        tavrin::common::RequestStatus status) {
    const auto self = shared_from_this();
    if (TryHandOver(
            [self, roomId, callback, status] {
                std::shared_ptr<Room> active;
                std::shared_ptr<Room> reconciled;
                // A room joined while the request was out stays active.
                if (status == RoomRequestStatus::kOk && self->TryGetRooms(&active, &reconciled) &&
                    active->GetRoomId() == roomId) {
                    // Both values are cleared together, because code such as ProcessMemberUpdate
                    // treats one missing room as not being in a room.
                    self->activeRoom_->SetValue(nullptr);
                    self->reconciledActiveRoom_->SetValue(nullptr);
                }
                callback(self, status);
            },
            __PRETTY_FUNCTION__)) {
        return;
    }
    callback(self, RoomRequestStatus::kCapacity);
}

}  // namespace room
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
