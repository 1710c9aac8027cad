/*
 * Commits local edits of the self member and the active room to the backend, or reverts them.
 * Member updates wait in pendingMemberUpdates_, a queue per session id: UpdateMember adds at the
 * front, ProcessMemberUpdate works on the back, and OnMemberCommitted removes that entry, or
 * retries it once after a conflict, and asks for the next. The queue is used on the service
 * thread, which the public methods reach by handing work over. Reverts copy reconciled state over
 * local state while the caller waits. Room updates have no queue and go straight to the protocol.
 */
#include "Api/Room/Member.h"
#include "Api/Room/Room.h"
#include "Api/Room/RoomService.h"

#include "Sdk/Api/Common/RequestStatusHelper.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Logging/TimeLogging.h"
#include "Common/System/Checks.h"

#include <atomic>
#include <exception>

namespace tavrin {
namespace sdk {
namespace api {
namespace room {
namespace {

using UpdateRequestStatus = tavrin::common::RequestStatus;
using UpdateLastUpdate = boost::optional<api::common::SystemTimePoint>;

// Travels in the message argument, where an answer carries its status text, so a time-out takes
// the same route through OnMemberUpdateResponse as a server failure.
constexpr const char* kMemberUpdateTimeoutStatus = "client-timeout";

// "N/A", or the time in the UTC format, followed by " (=", its milliseconds and "ms)" when asked for.
struct MemberUpdateTimeText {
    // A reference, so the wrapper must not outlive the optional; it is meant to be built inside a
    // log statement.
    const UpdateLastUpdate& lastUpdate;
    bool withMilliseconds;
};

std::ostream& operator<<(std::ostream& stream, const MemberUpdateTimeText& text) {
    if (!text.lastUpdate) {
        return stream << (text.withMilliseconds ? "N/A (=N/A)" : "N/A");
    }
    logging::TimeLogging::PrintTimePointInZuluFormat(stream, *text.lastUpdate);
    if (text.withMilliseconds) {
        // The cast cuts off fractions of a millisecond: a time 1500.9 ms after the clock's epoch
        // adds " (=1500ms)".
        stream << " (="
               << std::chrono::duration_cast<std::chrono::milliseconds>(text.lastUpdate->time_since_epoch()).count()
               << "ms)";
    }
    return stream;
}

}  // namespace

// Compares session ids and not pointers, so a different object that describes the same session
// also counts as self.
bool RoomService::IsSelf(const tavrin::room::Member& member) const {
    return member.GetSessionId() == self_->GetSessionId();
}

// Queues a commit of the self member's state. The callback gets kUnauthorized for another member
// and kCapacity if the hand-over is refused; otherwise it is called when OnMemberCommitted
// finishes the entry.
void RoomService::UpdateMember(const std::shared_ptr<tavrin::room::Member>& member,
                               const tavrin::room::Member::CommitCallback& callback) {
    TAVRIN_CHECK(static_cast<bool>(callback), "UpdateMember needs a callback");
    const auto self = shared_from_this();
    // The state committed is the one the caller left: a room event that reaches the service thread before
    // this hand-over would otherwise overwrite the caller's edits, still uncommitted, with the backend's.
    const api::protocol::MemberData current = Member::GetCurrentState(self_);
    const bool taken = TryHandOver(
        [self, member, callback, current] {
            const std::string sessionId = member->GetSessionId();
            if (!self->IsSelf(*member)) {
                TAVRIN_LOG(self->logger_, Warn) << "Unable to update member with session id [" << sessionId
                                                << "] because it is not the self member";
                callback(UpdateRequestStatus::kUnauthorized, "Not self member");
                return;
            }
            // Read on the service thread at queueing time. Its LastUpdate goes into the update as
            // the version the edit is based on; if the backend has moved on since, the answer is a
            // conflict, which OnMemberCommitted handles.
            const api::protocol::MemberData reconciled = Member::GetCurrentState(self->reconciledSelf_);
            PendingMemberUpdate entry;
            entry.member = member;
            entry.update = current.GetFullUpdate(reconciled.LastUpdate);
            entry.commitCallback = self->CreateMemberUpdateCommitCallback(member, callback);
            auto& queue = self->pendingMemberUpdates_[sessionId];
            // New entries go to the front and work is taken from the back, so updates are sent in
            // the order they were queued: after A and then B, the queue is B, A and A is next.
            queue.push_front(std::move(entry));
            // Only an entry that found the queue empty starts processing itself. With others ahead
            // of it, it is started later by OnMemberCommitted.
            if (queue.size() == 1) {
                self->RunNextMemberUpdateIfAnyForMember(member);
            }
        },
        __PRETTY_FUNCTION__);
    if (!taken) {
        callback(UpdateRequestStatus::kCapacity, "");
    }
}

// Returns false without running the work when there is no dispatcher or the hand-over is refused,
// so the caller has to deal with work that did not run.
bool RoomService::TryRunOnServiceThread(std::function<void()>&& work) {
    return dispatcher_ && TryHandOver(std::move(work), __PRETTY_FUNCTION__);
}

// Has no failure path, unlike the callers of TryHandOver. If this step were dropped, the entry at
// the back would stay there and later updates would queue up behind it, as they start nothing
// themselves.
void RoomService::RunNextMemberUpdateIfAnyForMember(const std::shared_ptr<tavrin::room::Member>& member) {
    const auto self = shared_from_this();
    HandOverUntilTaken([self, member] { self->ProcessMemberUpdate(member); }, __PRETTY_FUNCTION__);
}

// Handles the oldest entry of the member's queue without removing it; removal is left to
// OnMemberCommitted, so a retry finds the same entry again. An entry ends in one of two ways: it
// is committed locally, or it is sent with a timer running beside it.
void RoomService::ProcessMemberUpdate(const std::shared_ptr<tavrin::room::Member>& member) {
    const std::string sessionId = member->GetSessionId();
    const auto found = pendingMemberUpdates_.find(sessionId);
    if (found == pendingMemberUpdates_.end()) {
        return;
    }
    // OnMemberCommitted asks for the next entry even after removing the last one, and this is
    // where the empty queue is then dropped from the map.
    if (found->second.empty()) {
        pendingMemberUpdates_.erase(found);
        return;
    }
    PendingMemberUpdate& entry = found->second.back();
    const bool becomingAudience = entry.update.Role && *entry.update.Role == tavrin::room::MemberRole::Audience;
    TAVRIN_LOG(logger_, Debug) << "Updating member with update [" << entry.update << "], is becoming audience ["
                               << becomingAudience << "], has received server update before ["
                               << reconciledSelf_->HasReceivedServerUpdate() << "]";
    // A copy, because committing removes the entry and would destroy the function while it is
    // still running. After a local commit the entry reference must not be used, which is why both
    // branches return straight away.
    const MemberCommitCallback commitCallback = entry.commitCallback;
    // While the reconciled role is Audience, an update with no role, or with Audience again,
    // finishes with kOk and is not sent. An update to another role is sent, and so is the step
    // from another role to Audience, because the reconciled role is not Audience yet.
    if (reconciledSelf_->GetObservableRole()->GetValue() == tavrin::room::MemberRole::Audience &&
        (!entry.update.Role || becomingAudience)) {
        TAVRIN_LOG(logger_, Debug)
            << "Updated member with ID locally [" << sessionId
            << "] because reconciled version is audience and this update is not changing the role";
        commitCallback(UpdateRequestStatus::kOk, "", boost::none);
        return;
    }
    const auto active = activeRoom_->GetValue();
    const auto reconciled = reconciledActiveRoom_->GetValue();
    // Outside a room there is no room id to send the update to, so the edit counts as committed
    // locally and the queue moves on.
    if (!active || !reconciled) {
        TAVRIN_LOG(logger_, Debug) << "Updated member with ID locally [" << sessionId
                                   << "] because we are currently not in a room";
        commitCallback(UpdateRequestStatus::kOk, "", boost::none);
        return;
    }
    // Exactly one of the answer and the time-out reaches the service thread.
    const auto self = shared_from_this();
    // Moves the outcome back to the service thread, since the timer or the protocol may call from
    // elsewhere. It captures self strongly, so the service lives until the answer or the time-out
    // has been dealt with, and it copies the message and time for use after the call returns.
    const auto deliver = [self, commitCallback, member](api::protocol::RequestStatus status, std::string message,
                                                        UpdateLastUpdate lastUpdate) {
        self->HandOverUntilTaken(
            [self, commitCallback, member, status, message, lastUpdate] {
                self->OnMemberUpdateResponse(commitCallback, member, status, message, lastUpdate);
            },
            "void tavrin::sdk::api::room::RoomService::OnMemberUpdateResponse()");
    };
    // Shared by the timer handler and the response. The first to call exchange(true) gets false
    // back and delivers; the second gets true and does nothing. Stopping the timer alone would not
    // be enough, as its handler may already be running.
    const auto taken = std::make_shared<std::atomic<bool>>(false);
    const auto timer = timerFactory_->CreateTimer(std::chrono::duration_cast<std::chrono::microseconds>(
                                                      std::chrono::milliseconds(kMemberUpdateTimeoutMilliseconds)),
                                                  "");
    // The handler does not capture the timer itself, which would make the timer hold a share in
    // itself and never be freed.
    timer->RegisterTimeoutHandler([taken, deliver](const std::shared_ptr<environment::ITimer>&) {
        if (!taken->exchange(true)) {
            deliver(static_cast<api::protocol::RequestStatus>(2), kMemberUpdateTimeoutStatus, boost::none);
        }
    });
    // Started before the request is sent, so the limit also covers the time spent in the protocol
    // call.
    timer->Start();
    // Capturing the timer here keeps it alive for as long as an answer can still come.
    entry.responseCallback = [taken, deliver, timer](const api::protocol::RequestStatus& status,
                                                     const std::string& message, const UpdateLastUpdate& lastUpdate) {
        timer->Stop();
        if (!taken->exchange(true)) {
            deliver(status, message, lastUpdate);
        }
    };
    // The call works on copies of the response function and the update, so it does not depend on
    // the entry staying in the queue.
    const ProtocolMemberResponse response = entry.responseCallback;
    const api::protocol::MemberUpdateData update = entry.update;
    protocol_->UpdateMember(update, active->GetRoomId(), {}, response);
}

// Translates a protocol outcome for the commit callback. Success drops the message and passes the
// last update on; a failure is classified by its message text, not by the status value, and keeps
// both message and time, which a conflict needs for its retry.
void RoomService::OnMemberUpdateResponse(const MemberCommitCallback& commitCallback,
                                         const std::shared_ptr<tavrin::room::Member>& member,
                                         api::protocol::RequestStatus status, const std::string& message,
                                         const UpdateLastUpdate& lastUpdate) {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    const std::string sessionId = member->GetSessionId();
    if (status == api::protocol::RequestStatus::Ok) {
        TAVRIN_LOG(logger_, Debug) << "Updated member with ID [" << sessionId << "], last update ["
                                   << MemberUpdateTimeText{lastUpdate, false} << "]";
        commitCallback(UpdateRequestStatus::kOk, "", lastUpdate);
        return;
    }
    const auto converted = api::common::RequestStatusHelper::FromString(message);
    // A conflict is logged at Info because it is an expected outcome that is normally retried
    // once; other failures are logged as warnings.
    TAVRIN_LOG_AT(logger_,
                  converted == UpdateRequestStatus::kConflict ? logging::LogLevel::Info : logging::LogLevel::Warn)
        << "Failed to update member with ID [" << sessionId << "] with status [" << message << "], and last update ["
        << MemberUpdateTimeText{lastUpdate, true} << "]";
    commitCallback(converted, message, lastUpdate);
}

// Binds the member and the application's callback to OnMemberCommitted. The strong share in self
// means a queued entry keeps the service alive until the entry is removed.
RoomService::MemberCommitCallback RoomService::CreateMemberUpdateCommitCallback(
    const std::shared_ptr<tavrin::room::Member>& member, const tavrin::room::Member::CommitCallback& callback) {
    const auto self = shared_from_this();
    return [self, member, callback](const tavrin::common::RequestStatus& status, const std::string& message,
                                    const UpdateLastUpdate& lastUpdate) {
        self->OnMemberCommitted(member, callback, status, message, lastUpdate);
    };
}

// Finishes the entry at the back of the queue, whether it was sent or committed locally. A first
// conflict that brings a time is retried; any other outcome is reported to the application, the
// entry is removed and the next one is asked for.
void RoomService::OnMemberCommitted(const std::shared_ptr<tavrin::room::Member>& member,
                                    const tavrin::room::Member::CommitCallback& callback,
                                    tavrin::common::RequestStatus status, const std::string& message,
                                    const UpdateLastUpdate& lastUpdate) {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    const std::string sessionId = member->GetSessionId();
    const auto found = pendingMemberUpdates_.find(sessionId);
    if (found == pendingMemberUpdates_.end() || found->second.empty()) {
        TAVRIN_DEBUG_ASSERT(false, "Programming error: attempting to remove update for member ["
                                       << sessionId << "] from queue but queue is empty");
        callback(status, message);
        return;
    }
    PendingMemberUpdate& entry = found->second.back();
    if (status == UpdateRequestStatus::kConflict) {
        // The count belongs to the entry, so each update gets one retry. On the first conflict
        // with time T, LastUpdate becomes T and the entry is processed again, without a word to
        // the application. A second conflict makes the count 2 and is reported as kConflict, as is
        // a first conflict without a time.
        ++entry.conflictCount;
        if (entry.conflictCount == 1 && lastUpdate) {
            TAVRIN_LOG(logger_, Info)
                << "Previous update for member with session id [" << sessionId
                << "] returned with conflict. Will set lastUpdate to ["
                << std::chrono::duration_cast<std::chrono::milliseconds>(lastUpdate->time_since_epoch()).count()
                << "ms] and retry update again. This is retry attempt [" << entry.conflictCount << "]";
            entry.update.LastUpdate = *lastUpdate;
            RunNextMemberUpdateIfAnyForMember(member);
            return;
        }
    }
    // The entry goes and the next one starts whatever the application's callback does.
    try {
        callback(status, message);
    } catch (const std::exception& exception) {
        TAVRIN_LOG(logger_, Error) << "Member commit callback for member [" << sessionId
                                   << "] threw: " << exception.what();
    } catch (...) {
        TAVRIN_LOG(logger_, Error) << "Member commit callback for member [" << sessionId << "] threw";
    }
    // Looked up again because application code ran in between, so the earlier iterator and entry
    // reference are not relied on after it.
    const auto again = pendingMemberUpdates_.find(sessionId);
    if (again != pendingMemberUpdates_.end() && !again->second.empty()) {
        again->second.pop_back();
    }
    // Called even if the queue is now empty, so that ProcessMemberUpdate can erase it from the
    // map.
    RunNextMemberUpdateIfAnyForMember(member);
}

// Runs work on the service thread and blocks the caller until it is done or the wait runs out.
// Failure is only logged, and the caller gets no sign of it. Running out of time does not cancel
// the work, which may still run later, so it must own what it captures and not refer to the
// caller's stack.
void RoomService::RunAndWait(std::function<void()>&& work, const char* description) {
    std::unique_ptr<threading::IUniqueFuture<void>> future;
    // Dispatching may throw, and then there is no future to wait on.
    try {
        future = dispatcher_->Dispatch<void>(std::move(work), description);
    } catch (const std::exception& exception) {
        TAVRIN_LOG(logger_, Error) << "Service thread refused [" << description << "]: " << exception.what();
        return;
    }
    if (future->WaitFor(std::chrono::microseconds(kWaitTimeoutMicroseconds)) != threading::FutureStatus::Ready) {
        TAVRIN_LOG(logger_, Error) << "[" << description << "] did not run within 8 s";
        return;
    }
    future->Get();
}

// Overwrites the passed member's local edits with the state of reconciledSelf_. It returns void,
// so a refusal, such as for a member that is not self, shows up only in the log.
void RoomService::RevertMemberChanges(const std::shared_ptr<tavrin::room::Member>& member) {
    const auto self = shared_from_this();
    RunAndWait(
        [self, member] {
            const std::string sessionId = member->GetSessionId();
            if (!self->IsSelf(*member)) {
                TAVRIN_LOG(self->logger_, Warn) << "Unable to revert member with session id [" << sessionId
                                                << "] because it is not the self member";
                return;
            }
            const auto sdkMember = std::dynamic_pointer_cast<Member>(member);
            TAVRIN_CHECK(sdkMember != nullptr, "Programming error: Member passed in is not of proper type");
            // Until a server update has arrived, reconciledSelf_ holds no backend state to go back
            // to, so the local edits are kept.
            if (!self->reconciledSelf_->HasReceivedServerUpdate()) {
                TAVRIN_LOG(self->logger_, Debug)
                    << "Member with session id  [" << sessionId
                    << "] cannot be reverted completely because there is no server update.";
                return;
            }
            const api::protocol::MemberData reconciled = Member::GetCurrentState(self->reconciledSelf_);
            const api::protocol::MemberUpdateData update = reconciled.GetFullUpdate(reconciled.LastUpdate);
            // Applied to the object the caller passed in, which is why it has to be the SDK's own
            // Member type.
            sdkMember->Update(update);
            TAVRIN_LOG(self->logger_, Debug) << "Reverted self member state back to [" << update << "]";
        },
        __PRETTY_FUNCTION__);
}

// Hands the commit to ApplyRoomUpdate. Unlike UpdateMember, it takes no snapshot here, so edits
// made before the work runs are sent as well.
void RoomService::UpdateRoom(const std::shared_ptr<tavrin::room::Room>& room,
                             const tavrin::room::Room::CommitCallback& callback) {
    TAVRIN_CHECK(static_cast<bool>(callback), "UpdateRoom needs a callback");
    const auto self = shared_from_this();
    if (!TryHandOver([self, room, callback] { self->ApplyRoomUpdate(room, callback); }, __PRETTY_FUNCTION__)) {
        callback(UpdateRequestStatus::kCapacity, "");
    }
}

// The passed room serves only for its id. What is sent is the state of the active room with that
// id, so edits on another Room object, such as one returned by GetRoomInfo, are not part of the
// update.
void RoomService::ApplyRoomUpdate(const std::shared_ptr<tavrin::room::Room>& room,
                                  const tavrin::room::Room::CommitCallback& callback) {
    std::shared_ptr<Room> active;
    std::shared_ptr<Room> reconciled;
    if (!TryGetRooms(&active, &reconciled)) {
        TAVRIN_LOG(logger_, Warn) << "Unable to commit changes to room [" << room->GetRoomId()
                                  << "]. Not currently in a room.";
        callback(UpdateRequestStatus::kGone, "No room is currently active");
        return;
    }
    // The active room may have changed since the caller got hold of this one; sending now would
    // commit the state of a different room.
    if (room->GetRoomId() != active->GetRoomId()) {
        TAVRIN_LOG(logger_, Debug) << "Request to commit changes for room [" << room->GetRoomId()
                                   << "] ignored because room is no longer active. Active room is now ["
                                   << active->GetRoomId() << "]";
        callback(UpdateRequestStatus::kGone, "Room is no longer active");
        return;
    }
    const std::weak_ptr<RoomService> weakSelf = shared_from_this();
    const std::string roomId = active->GetRoomId();
    protocol_->UpdateRoom(Room::GetCurrentState(active), [weakSelf, roomId, callback](
                                                             const api::protocol::RequestStatus& status,
                                                             const std::string& statusText, const std::string& detail) {
        const auto self = weakSelf.lock();
        if (!self) {
            return;
        }
        // From here the callback is called directly on the thread that delivers the answer,
        // without the second hand-over that the join and create answers go through.
        self->NoteDeliveringThread();
        if (status == api::protocol::RequestStatus::Ok) {
            TAVRIN_LOG(self->logger_, Debug) << "Updated room with ID [" << roomId << "]";
            callback(UpdateRequestStatus::kOk, "");
            return;
        }
        TAVRIN_LOG(self->logger_, Warn) << "Failed to update room with ID [" << roomId << "] with status ["
                                        << statusText << "]";
        // The more specific detail is preferred as message, with the status text as fallback:
        // detail "" and status text "x" gives "x".
        callback(api::common::RequestStatusHelper::FromString(statusText), detail.empty() ? statusText : detail);
    });
}

// Copies the reconciled room's values into the active room, blocking like RevertMemberChanges.
// Nothing is changed when no room is active or when the given room is no longer the active one.
void RoomService::RevertRoomChanges(const std::shared_ptr<tavrin::room::Room>& room) {
    const auto self = shared_from_this();
    RunAndWait(
        [self, room] {
            std::shared_ptr<Room> active;
            std::shared_ptr<Room> reconciled;
            if (!self->TryGetRooms(&active, &reconciled)) {
                TAVRIN_LOG(self->logger_, Warn) << "Unable to revert changes to room. Not currently in a room.";
                return;
            }
            if (room->GetRoomId() != active->GetRoomId()) {
                TAVRIN_LOG(self->logger_, Debug)
                    << "Request to revert changes for room [" << room->GetRoomId()
                    << "] ignored because room is no longer active. Active room is now [" << active->GetRoomId() << "]";
                return;
            }
            const api::protocol::RoomData state = Room::GetCurrentState(reconciled);
            // Alias, bridge id and pin are optional in the state and are written only when
            // present, since an empty optional cannot be dereferenced. Name, description and type
            // are written each time.
            if (state.GetAlias()) {
                active->GetObservableAlias()->SetValue(*state.GetAlias());
            }
            active->GetObservableName()->SetValue(state.GetName());
            active->GetObservableDescription()->SetValue(state.GetDescription());
            active->GetObservableType()->SetValue(state.GetType());
            if (state.GetBridgeId()) {
                active->GetObservableBridgeId()->SetValue(*state.GetBridgeId());
            }
            if (state.GetPin()) {
                active->GetObservablePin()->SetValue(*state.GetPin());
            }
            TAVRIN_LOG(self->logger_, Debug) << "Reverted room state back to [" << state << "]";
        },
        __PRETTY_FUNCTION__);
}

}  // namespace room
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
