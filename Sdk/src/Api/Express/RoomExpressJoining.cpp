/*
 * Joins a room as one asynchronous chain: find a room service, bring the self member up to date,
 * enter the room, then report through the join callback. JoinRoom checks the options and builds
 * the chain; UpdateSelfMemberIfNeeded and EnterRoomIfNeeded supply its later steps, and both
 * answer at once when there is nothing to change. OnJoined finishes a successful join by
 * registering the service and subscribing to member changes. An error emitted by a step reaches
 * the caller as its status with a null service. Callbacks that need the RoomExpress hold it weakly
 * and lock it when they run.
 */
#include "Api/Common/SdkToCommonObservableAdapterFactory.h"
#include "Api/Express/ExpressObservables.h"
#include "Api/Express/JoinRoomOptions.h"
#include "Api/Express/RoomExpress.h"
#include "Sdk/Api/Common/RequestStatusHelper.h"
#include "Sdk/Room/Member.h"
#include "Sdk/Room/Room.h"

#include "Common/Disposable/DisposableList.h"
#include "Common/Disposable/NullDisposable.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Random/UuidGenerator.h"
#include "Common/System/Checks.h"

#include <sstream>
#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

namespace {

// Lets an optional string be streamed into a log line, with N/A for an unset one. It only refers
// to the optional, so use it as a temporary inside the logging statement.
struct JoiningOptionalText {
    const boost::optional<std::string>& value;
};

std::ostream& operator<<(std::ostream& stream, const JoiningOptionalText& text) {
    return text.value ? stream << *text.value : stream << "N/A";
}

// Same length, and pairwise equal by stream type and URI (track states are not compared).
bool JoiningStreamListsEqual(const RoomExpress::StreamList& left, const RoomExpress::StreamList& right) {
    if (left.size() != right.size()) {
        return false;
    }
    // Positions matter: the lists A, B and B, A differ at index 0, so a mere reordering counts as
    // a change and leads to a commit.
    for (size_t i = 0; i < left.size(); ++i) {
        if (!(left[i] == right[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

void RoomExpress::JoinRoom(const std::shared_ptr<const tavrin::express::JoinRoomOptions>& options,
                           const JoinRoomCallback& joinCallback, const MembersChangedCallback& membersChangedCallback) {
    // Checked first, because rejected options and the join result are both reported through this
    // callback.
    TAVRIN_CHECK(joinCallback, "JoinRoom callback cannot be empty");
    // The envelope pairs a job, which takes over the chain's subscription, with the callback to
    // use from here on in place of joinCallback.
    auto envelope = CreateEnvelope(joinCallback);
    const std::shared_ptr<Job> job = std::move(envelope.first);
    const JoinRoomCallback resultCallback = std::move(envelope.second);

    // The cast gives null both for a null pointer and for another implementation of the options
    // interface, so one test covers both.
    const auto* joinOptions = dynamic_cast<const api::express::JoinRoomOptions*>(options.get());
    if (joinOptions == nullptr) {
        TAVRIN_DEBUG_ASSERT(false, "JoinRoom options are of wrong type");
        resultCallback(RequestStatus::kBadRequest, nullptr);
        return;
    }
    // One of the two is enough: an alias without an ID passes, and only options with neither are
    // turned down.
    if (!joinOptions->RoomId && !joinOptions->RoomAlias) {
        TAVRIN_DEBUG_ASSERT(false, "JoinRoom options need to contain either room ID or room alias");
        resultCallback(RequestStatus::kBadRequest, nullptr);
        return;
    }
    TAVRIN_LOG(logger_, Debug) << "JoinRoom: [" << *joinOptions << "]";

    // A strong capture would keep this object alive for as long as the chain exists.
    const std::weak_ptr<RoomExpress> weakSelf = shared_from_this();
    // The lambdas may run after this call returns, so they capture copies of the option values and
    // not the raw joinOptions pointer, which is valid only while the options object lives.
    const boost::optional<std::string> roomId = joinOptions->RoomId;
    const boost::optional<std::string> alias = joinOptions->RoomAlias;
    const boost::optional<tavrin::room::MemberRole> role = joinOptions->MemberRole;
    const boost::optional<std::string> screenName = joinOptions->ScreenName;
    const boost::optional<StreamList> streams = joinOptions->Streams;
    const std::shared_ptr<const observable::ObservableFactory> factory = observableFactory_;

    // The member is updated before the room is entered, so an error from the commit ends the chain
    // before EnterRoomIfNeeded is called.
    const auto chain =
        GetRoomService(roomId, alias)
            ->FlatMapLatest<ExpressRoomServicePointer>(
                [weakSelf, factory, role, screenName, streams](
                    const ExpressRoomServicePointer& roomService) -> ObservablePointer<ExpressRoomServicePointer> {
                    const auto self = weakSelf.lock();
                    if (!self) {
                        // Without the owner the update is skipped and the service is passed on
                        // unchanged.
                        return ExpressObservables::Just(*factory, roomService);
                    }
                    return self->UpdateSelfMemberIfNeeded(roomService, role, screenName, streams);
                })
            ->FlatMapLatest<RoomServiceAndRoom>(
                [weakSelf, factory, roomId,
                 alias](const ExpressRoomServicePointer& roomService) -> ObservablePointer<RoomServiceAndRoom> {
                    const auto self = weakSelf.lock();
                    if (!self) {
                        return ExpressObservables::Empty<RoomServiceAndRoom>(*factory);
                    }
                    return self->EnterRoomIfNeeded(roomService, roomId, alias);
                });
    // Handing the subscription to the job leaves a way to dispose of the running chain after this
    // method has returned.
    job->SetDisposable(chain->Subscribe(observable::Subscriber<RoomServiceAndRoom, RequestStatus>(
        [weakSelf, membersChangedCallback, resultCallback](const RoomServiceAndRoom& serviceAndRoom) {
            if (const auto self = weakSelf.lock()) {
                self->OnJoined(serviceAndRoom, membersChangedCallback, resultCallback);
            } else {
                // The room has been entered although the RoomExpress is gone, so the caller still
                // gets kOk and the service, but without registration or a member subscription.
                resultCallback(RequestStatus::kOk, serviceAndRoom.first);
            }
        },
        [] {}, [resultCallback](const RequestStatus& status) { resultCallback(status, nullptr); })));
}

// The callback comes last, so the service is registered and the member subscription is in place
// when the caller hears of the join. Member changes may therefore be reported before the join
// result.
void RoomExpress::OnJoined(const RoomServiceAndRoom& serviceAndRoom,
                           const MembersChangedCallback& membersChangedCallback, const JoinRoomCallback& joinCallback) {
    const ExpressRoomServicePointer& roomService = serviceAndRoom.first;
    // Stored weakly, so this entry does not keep a service alive once its users let go of it.
    roomServices_.Insert(roomService->GetId(), std::weak_ptr<ExpressRoomService>(roomService));
    if (membersChangedCallback && serviceAndRoom.second) {
        auto subscription =
            sdkToCommonObservableAdapterFactory_->CreateAdapter(serviceAndRoom.second->GetObservableMembers())
                ->Subscribe(observable::Subscriber<tavrin::room::Room::Members, RequestStatus>(
                    [membersChangedCallback](const tavrin::room::Room::Members& members) {
                        membersChangedCallback(members);
                    }));
        // The subscription is kept with the service and not with the join job, because it has to
        // go on after the join is done.
        roomService->GetDisposables().AddDisposable(std::move(subscription));
    }
    joinCallback(RequestStatus::kOk, roomService);
}

// Emits the service once the self member has the requested values. An unset option counts as
// equal: inside a room, with role and streams unset and a screen name that matches the current
// one, all three comparisons hold and no commit is made. Outside a room the comparison is skipped,
// since defaults may still have to be filled in.
RoomExpress::ObservablePointer<RoomExpress::ExpressRoomServicePointer> RoomExpress::UpdateSelfMemberIfNeeded(
    const ExpressRoomServicePointer& roomService, const boost::optional<tavrin::room::MemberRole>& role,
    const boost::optional<std::string>& screenName, const boost::optional<StreamList>& streams) {
    const std::shared_ptr<tavrin::room::RoomService> inner = roomService->GetInner();
    const bool inRoom = static_cast<bool>(inner->GetObservableActiveRoom()->GetValue());
    if (inRoom) {
        const auto self = inner->GetSelf();
        const bool sameName = !screenName || *screenName == self->GetObservableScreenName()->GetValue();
        const bool sameRole = !role || *role == self->GetObservableRole()->GetValue();
        const bool sameStreams =
            !streams || JoiningStreamListsEqual(*streams, self->GetObservableStreams()->GetValue());
        if (sameName && sameRole && sameStreams) {
            std::ostringstream roleText;
            if (role) {
                roleText << *role;
            } else {
                roleText << "N/A";
            }
            TAVRIN_LOG(logger_, Debug) << "No need to update self member. Role [" << roleText.str() << "], name ["
                                       << JoiningOptionalText{screenName} << "], #streams ["
                                       << (streams ? streams->size() : 0) << "]";
            return ExpressObservables::Just(*observableFactory_, roomService);
        }
    }
    const std::weak_ptr<RoomExpress> weakSelf = shared_from_this();
    return observableFactory_->CreateObservable<ExpressRoomServicePointer, RequestStatus>(
        [weakSelf, roomService, role, screenName,
         streams](const std::shared_ptr<observable::ISubscriber<ExpressRoomServicePointer, RequestStatus>>& subscriber)
            -> std::unique_ptr<disposable::IDisposable> {
            const auto self = weakSelf.lock();
            if (!self) {
                return std::make_unique<disposable::NullDisposable>();
            }
            const std::shared_ptr<tavrin::room::RoomService> inner = roomService->GetInner();
            // Read again because this lambda runs on subscription, and the room state may have
            // changed since the test above.
            const bool inRoom = static_cast<bool>(inner->GetObservableActiveRoom()->GetValue());
            const std::shared_ptr<tavrin::room::Member> member = inner->GetSelf();
            // Defaults apply only outside a room: with no name and no role given, a member not yet
            // in a room gets a generated name and Audience, while one already in a room keeps
            // both. Unset streams are left as they are in either case.
            if (screenName) {
                member->GetObservableScreenName()->SetValue(*screenName);
            } else if (!inRoom) {
                member->GetObservableScreenName()->SetValue(self->uuidGenerator_->GenerateRandomNumberAsString());
            }
            if (role) {
                member->GetObservableRole()->SetValue(*role);
            } else if (!inRoom) {
                member->GetObservableRole()->SetValue(tavrin::room::MemberRole::Audience);
            }
            if (streams) {
                member->GetObservableStreams()->SetValue(*streams);
            }
            member->CommitChanges(
                [weakSelf, roomService, subscriber](const RequestStatus& status, const std::string& message) {
                    const auto owner = weakSelf.lock();
                    if (status == RequestStatus::kOk) {
                        // The owner is needed only for its logger here, so success is passed on
                        // even when it is gone.
                        if (owner) {
                            TAVRIN_LOG(owner->logger_, Debug) << "Updated self member successfully";
                        }
                        subscriber->OnNext(roomService);
                        subscriber->OnCompleted();
                        return;
                    }
                    if (!owner) {
                        return;
                    }
                    TAVRIN_LOG(owner->logger_, Warn)
                        << "Failed to update self member with status ["
                        << api::common::RequestStatusHelper::ToString(status) << "] and message: " << message;
                    subscriber->OnError(status);
                });
            return std::make_unique<disposable::NullDisposable>();
        });
}

// Emits the service together with its room, and sends a join request only when the service has no
// active room.
RoomExpress::ObservablePointer<RoomExpress::RoomServiceAndRoom> RoomExpress::EnterRoomIfNeeded(
    const ExpressRoomServicePointer& roomService, const boost::optional<std::string>& roomId,
    const boost::optional<std::string>& alias) {
    if (const auto room = roomService->GetInner()->GetObservableActiveRoom()->GetValue()) {
        TAVRIN_LOG(logger_, Debug) << "No need to enter room as it is already active with id [" << room->GetRoomId()
                                   << "]";
        return ExpressObservables::Just(*observableFactory_, RoomServiceAndRoom(roomService, room));
    }
    const std::weak_ptr<RoomExpress> weakSelf = shared_from_this();
    return observableFactory_->CreateObservable<RoomServiceAndRoom, RequestStatus>(
        [weakSelf, roomService, roomId,
         alias](const std::shared_ptr<observable::ISubscriber<RoomServiceAndRoom, RequestStatus>>& subscriber)
            -> std::unique_ptr<disposable::IDisposable> {
            const auto self = weakSelf.lock();
            if (!self) {
                return std::make_unique<disposable::NullDisposable>();
            }
            // Captured in place of the RoomExpress, so the join callback can still log and report
            // after that object is gone.
            const std::shared_ptr<logging::Logger> logger = self->logger_;
            TAVRIN_LOG(logger, Debug) << "Attempting to enter room, id [" << JoiningOptionalText{roomId} << "], alias ["
                                      << JoiningOptionalText{alias} << "]";
            // An unset ID or alias is passed as an empty string; the check in
            // RoomExpress::JoinRoom has made sure that at least one of them is set.
            roomService->JoinRoom(
                roomId.value_or(""), alias.value_or(""),
                [logger, roomService, subscriber](const std::shared_ptr<tavrin::room::RoomService>&,
                                                  const RequestStatus& status,
                                                  const std::shared_ptr<tavrin::room::Room>& room) {
                    if (status == RequestStatus::kOk && room) {
                        TAVRIN_LOG(logger, Debug) << "Entered room successfully with id [" << room->GetRoomId() << "]";
                        subscriber->OnNext(RoomServiceAndRoom(roomService, room));
                        subscriber->OnCompleted();
                        return;
                    }
                    // A kOk without a room must not travel on as an error that carries a success
                    // status, so it becomes kFailed. Another status, such as kTimeout, is kept.
                    const RequestStatus failure = status == RequestStatus::kOk ? RequestStatus::kFailed : status;
                    TAVRIN_LOG(logger, Warn) << "Room join failed with status ["
                                             << api::common::RequestStatusHelper::ToString(failure) << "]";
                    subscriber->OnError(failure);
                });
            // The subscriber gets no handle on the join request, so disposing of the chain does
            // not cancel one already sent.
            return std::make_unique<disposable::NullDisposable>();
        });
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
