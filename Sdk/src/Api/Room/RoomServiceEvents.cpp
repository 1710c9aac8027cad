/*
 * Applies the backend's room events to the two copies of the active room and re-joins that room
 * when the session comes online again. OnRoomEvent and OnOnline are called by the protocol client
 * and only pass the work to the service thread, where HandleRoomEvent and HandleOnline do it.
 * Member and room changes go to the reconciled copy first and then to the local one, whose self
 * member is shielded while its own updates are pending. A re-join sends the local self data, and
 * its answer returns to the service thread before the rooms are rebuilt and the re-joined event is
 * triggered.
 */
#include "Api/Room/Member.h"
#include "Api/Room/Room.h"
#include "Api/Room/RoomService.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Logging/StreamableCollection.h"
#include "Common/System/Checks.h"

#include <memory>
#include <unordered_set>
#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace room {

// A refused event is logged and dropped, not retried. The strong reference to the service keeps it
// alive until the queued work has run.
void RoomService::OnRoomEvent(const api::protocol::IProtocol&, api::protocol::RoomEventData&& event) {
    NoteDeliveringThread();
    const auto self = shared_from_this();
    // Held apart from the work, so that a refusal can still name the room.
    const auto held = std::make_shared<api::protocol::RoomEventData>(std::move(event));
    if (!TryHandOver([self, held] { self->HandleRoomEvent(held.get()); }, __PRETTY_FUNCTION__)) {
        TAVRIN_LOG(logger_, Error) << "Room event for room [" << held->RoomId
                                   << "] dropped: the service thread refused it";
    }
}

// Events for another room, or arriving while no room is active, are ignored. This also covers
// events still queued when OnRoomEnded cleared the rooms.
void RoomService::HandleRoomEvent(api::protocol::RoomEventData* event) {
    std::shared_ptr<Room> active;
    std::shared_ptr<Room> reconciled;
    if (!TryGetRooms(&active, &reconciled) || event->RoomId != active->GetRoomId()) {
        return;
    }
    // Logged before the switch, because handling joined or updated members takes names and streams
    // out of the event's records.
    TAVRIN_LOG(logger_, Debug) << "RoomService received room event: " << *event;
    switch (event->EventType) {
        case api::protocol::RoomEventType::MemberJoined:
            OnMembersJoinedOrUpdated(&event->Members, "OnMembersJoined");
            break;
        case api::protocol::RoomEventType::MemberLeft:
            OnMembersLeft(event->Members);
            break;
        case api::protocol::RoomEventType::MemberUpdated:
            OnMembersJoinedOrUpdated(&event->Members, "OnMembersUpdated");
            break;
        case api::protocol::RoomEventType::Updated:
            // Without room data there is nothing to apply, so both copies stay as they are.
            if (event->Room) {
                OnRoomUpdated(*event->Room);
            } else {
                TAVRIN_DEBUG_ASSERT(false, "Room updated event is expected to contain room data");
            }
            break;
        case api::protocol::RoomEventType::Ended:
            OnRoomEnded(event->RoomId);
            break;
    }
}

// Serves joined and updated events alike, since the records decide and not the event type: an
// unknown session ID is an addition, a known one a possible update. With A held and B not, an
// event listing both gives joined [B] and, if A's record is newer, updates [A].
void RoomService::OnMembersJoinedOrUpdated(std::vector<api::protocol::MemberData>* members, const char* what) {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    std::shared_ptr<Room> active;
    std::shared_ptr<Room> reconciled;
    if (!TryGetRooms(&active, &reconciled)) {
        return;
    }
    // The reconciled copy is the measure of who is known, as it follows the backend without local
    // edits.
    const RoomMemberIndex existing = reconciled->IndexExistingMembers();
    // Joined are the records of no member held, taken before the updates take the others' streams.
    std::vector<api::protocol::MemberData> joined;
    for (auto& member : *members) {
        if (existing.Find(member.SessionId) == nullptr) {
            joined.push_back(member);
        }
    }
    const std::vector<api::protocol::MemberUpdateData> updates = ConvertToMemberUpdates(members, existing);
    // While the self member has updates waiting, the local copy is told not to take the backend's
    // values for it, so that an older state does not overwrite the application's edit. A missing
    // queue and an empty one both mean nothing is waiting. The reconciled copy is passed true in
    // either case.
    const auto pending = pendingMemberUpdates_.find(self_->GetSessionId());
    const bool allowSelfUpdate = pending == pendingMemberUpdates_.end() || pending->second.empty();
    // Updates come before additions, so that the index is used while it still matches the
    // reconciled list. The local room is called without it, because the index was built from the
    // other copy's members.
    if (!updates.empty()) {
        // Nothing has changed the reconciled list since it was indexed.
        reconciled->MembersUpdated(updates, true, existing);
        active->MembersUpdated(updates, allowSelfUpdate);
    }
    if (!joined.empty()) {
        reconciled->AddMembers(joined, true);
        active->AddMembers(joined, allowSelfUpdate);
    }
    TAVRIN_LOG(logger_, Debug) << "Room [" << active->GetRoomId() << "] [" << what
                               << "]: Following members have joined [{" << logging::MakeStreamableCollection(joined)
                               << "}] or were updated: [{" << logging::MakeStreamableCollection(updates)
                               << "}]. Allow local self update [" << (allowSelfUpdate ? 1 : 0) << "]";
}

// Returns updates in the order of the records, leaving out unknown members and those for which the
// held member yields no update. Three records, one unknown and one not newer, give one update.
std::vector<api::protocol::MemberUpdateData> RoomService::ConvertToMemberUpdates(
    std::vector<api::protocol::MemberData>* members, const RoomMemberIndex& existing) const {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    std::vector<api::protocol::MemberUpdateData> updates;
    updates.reserve(members->size());
    for (auto& member : *members) {
        Member* const known = existing.Find(member.SessionId);
        if (known == nullptr) {
            continue;
        }
        // The held member compares the record with its own state and takes fields out of it for
        // the update, so the record must not be read as complete afterwards.
        auto update = known->TryGetUpdateFromNewer(&member);
        if (update) {
            updates.push_back(std::move(*update));
        }
    }
    return updates;
}

// Removes the members from both copies, so that a later record with the same session ID counts as
// a joined member again.
void RoomService::OnMembersLeft(const std::vector<api::protocol::MemberData>& members) {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    std::shared_ptr<Room> active;
    std::shared_ptr<Room> reconciled;
    if (!TryGetRooms(&active, &reconciled)) {
        return;
    }
    TAVRIN_LOG(logger_, Debug) << "Room [" << active->GetRoomId()
                               << "]: Following members have left: " << logging::MakeStreamableCollection(members);
    reconciled->RemoveMembers(members);
    active->RemoveMembers(members);
}

// The ID is checked here as well as in HandleRoomEvent because the event and the room data inside
// it each carry one. On a mismatch neither copy is changed.
void RoomService::OnRoomUpdated(const api::protocol::RoomData& room) {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    std::shared_ptr<Room> active;
    std::shared_ptr<Room> reconciled;
    if (!TryGetRooms(&active, &reconciled)) {
        return;
    }
    const std::string id = room.GetRoomId() ? *room.GetRoomId() : std::string();
    if (id != active->GetRoomId()) {
        TAVRIN_DEBUG_ASSERT(false, "Received room update for room with ID ["
                                       << id << "] but current active room has ID [" << active->GetRoomId()
                                       << "], will ignore");
        return;
    }
    // Alias, bridge ID and pin are set only when present, so an update without a pin keeps the old
    // pin. Name, description and type are overwritten each time.
    for (const auto& target : {reconciled, active}) {
        if (room.GetAlias()) {
            target->GetObservableAlias()->SetValue(*room.GetAlias());
        }
        target->GetObservableName()->SetValue(room.GetName());
        target->GetObservableDescription()->SetValue(room.GetDescription());
        target->GetObservableType()->SetValue(room.GetType());
        if (room.GetBridgeId()) {
            target->GetObservableBridgeId()->SetValue(*room.GetBridgeId());
        }
        if (room.GetPin()) {
            target->GetObservablePin()->SetValue(*room.GetPin());
        }
    }
}

// Clears both copies without sending a leave request, as the room has ended on the backend. Once
// the first property is null TryGetRooms fails, so an observer called between the two steps finds
// no usable pair.
void RoomService::OnRoomEnded(const std::string& roomId) {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    std::shared_ptr<Room> active;
    std::shared_ptr<Room> reconciled;
    if (!TryGetRooms(&active, &reconciled) || active->GetRoomId() != roomId) {
        return;
    }
    TAVRIN_LOG(logger_, Info) << "Room with ID [" << roomId << "] has ended";
    activeRoom_->SetValue(nullptr);
    reconciledActiveRoom_->SetValue(nullptr);
}

// A refusal here skips all of HandleOnline, so the self members also keep their previous session
// ID.
void RoomService::OnOnline(const api::protocol::IProtocol&) {
    NoteDeliveringThread();
    const auto self = shared_from_this();
    if (!TryHandOver([self] { self->HandleOnline(); }, __PRETTY_FUNCTION__)) {
        TAVRIN_LOG(logger_, Error) << "Online event dropped: the service thread refused it; the room is not re-joined";
    }
}

void RoomService::HandleOnline() {
    TAVRIN_LOG(logger_, Debug) << "RoomService received online event";
    // Both self members take the new session ID first, even when no room is active. The re-join
    // data is read from self_ further down and must already carry it.
    self_->SetSessionId(protocol_->GetSessionId());
    reconciledSelf_->SetSessionId(protocol_->GetSessionId());
    const auto active = activeRoom_->GetValue();
    if (!active) {
        return;
    }
    const std::string roomId = active->GetRoomId();
    TAVRIN_LOG(logger_, Info) << "Re-joining room [" << roomId << "]";
    // Taken from the local self member and not the reconciled one, so the re-join presents the
    // state the application has set.
    const api::protocol::MemberData selfData = Member::GetCurrentState(self_);
    const std::weak_ptr<RoomService> weakSelf = shared_from_this();
    // The callback holds the service weakly, so an outstanding re-join does not keep it alive; an
    // answer that comes after its end is ignored.
    protocol_->JoinRoom(
        roomId, boost::none, selfData, {},
        [weakSelf, roomId](const api::protocol::RequestStatus& status, const std::string& statusText,
                           const api::protocol::JoinGetInfoRoomReponseData& answer) {
            const auto self = weakSelf.lock();
            if (!self) {
                return;
            }
            self->NoteDeliveringThread();
            // Success needs both an Ok status and room data. An Ok answer without a room is
            // handled like a failure, and the service leaves the room.
            if (status == api::protocol::RequestStatus::Ok && answer.room) {
                // The answer is captured by value because the work can run after this callback has
                // returned. If the queue refuses it, the callback returns without leaving, and the
                // active room stays as it was.
                if (self->TryHandOver([self, answer] { self->OnRoomReJoined(answer); }, __PRETTY_FUNCTION__)) {
                    return;
                }
                TAVRIN_LOG(self->logger_, Error)
                    << "Re-join answer for room [" << roomId << "] dropped: the service thread refused it";
                return;
            } else {
                TAVRIN_LOG(self->logger_, Warn)
                    << "Failed to re-join room [" << roomId << "] with status [" << statusText
                    << "]. Received room data [" << (answer.room ? 1 : 0) << "]";
            }
            // The callback does nothing but has to be given, since LeaveRoom refuses an empty one
            // with an exception.
            self->LeaveRoom(
                [](const std::shared_ptr<tavrin::room::RoomService>&, const tavrin::common::RequestStatus&) {});
        });
}

// Room and self data are both checked before anything changes, so an incomplete answer leaves the
// present rooms in place and triggers no event.
void RoomService::OnRoomReJoined(const api::protocol::JoinGetInfoRoomReponseData& answer) {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    if (!answer.room) {
        TAVRIN_DEBUG_ASSERT(false, "Join room response does not contain room model data");
        return;
    }
    if (!answer.self) {
        TAVRIN_DEBUG_ASSERT(false, "Join room response does not contain self member model data");
        return;
    }
    // Must come before the trigger below, so that handlers of the re-joined event find the rebuilt
    // room and members.
    InitializeRoomAndBuildCache(*answer.room, answer.members, *answer.self);
    TAVRIN_LOG(logger_, Info) << "Room [" << (answer.room->GetRoomId() ? *answer.room->GetRoomId() : std::string("N/A"))
                              << "] rejoined successfully";
    roomReJoinedEventHandler_->Trigger();
}

}  // namespace room
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
