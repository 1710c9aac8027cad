/*
 * Wraps the member models of a room in Express members and carries a session's wrapper over from
 * one member list to the next. Each list delivered through MembersChanged runs through MapMembers,
 * which fills a new table keyed by session id and takes over wrappers from the previous one.
 * GetCurrentRoomMembers reads the current table and does not ask the room, so it returns an empty
 * list until one has been mapped. tableMutex_ guards the members_ pointer only, not the work on
 * the tables.
 */
#include "Api/Express/RoomMemberMonitor.h"

#include "Api/Common/SdkToCommonObservableAdapterFactory.h"
#include "Api/Express/RoomModelExtensionsFactory.h"
#include "Api/Protocol/MemberData.h"
#include "Api/Room/Member.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"

#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

RoomMemberMonitor::RoomMemberMonitor(
    std::shared_ptr<const tavrin::room::Room> room,
    std::shared_ptr<const observable::ObservableFactory> observableFactory,
    std::shared_ptr<const api::common::SdkToCommonObservableAdapterFactory> adapterFactory,
    std::shared_ptr<const RoomModelExtensionsFactory> roomModelExtensionsFactory)
    : room_(std::move(room)),
      observableFactory_(std::move(observableFactory)),
      adapterFactory_(std::move(adapterFactory)),
      roomModelExtensionsFactory_(std::move(roomModelExtensionsFactory)),
      members_(std::make_shared<MemberTable>(kRoomMemberMonitorBucketCount)) {}

std::shared_ptr<observable::IObservable<IRoomMemberMonitor::RoomMembers, tavrin::common::RequestStatus>>
RoomMemberMonitor::MembersChanged() {
    const std::weak_ptr<RoomMemberMonitor> weakSelf = shared_from_this();
    return adapterFactory_->CreateAdapter(room_->GetObservableMembers())
        ->Map<RoomMembers>([weakSelf](const tavrin::room::Room::Members& members) {
            const auto self = weakSelf.lock();
            return self ? self->MapMembers(members) : RoomMembers();
        });
}

IRoomMemberMonitor::RoomMembers RoomMemberMonitor::GetCurrentRoomMembers() const {
    std::shared_ptr<MemberTable> table;
    {
        std::lock_guard<std::mutex> lock(tableMutex_);
        // The copied pointer keeps this table alive if MapMembers replaces members_ meanwhile, so
        // the visit below runs without tableMutex_.
        table = members_;
    }
    RoomMembers result;
    table->ReserveBasedOnInternalSize(&result);
    table->Visit(
        [&result](const std::string&, const std::shared_ptr<IRoomMember>& member) { result.push_back(member); });
    return result;
}

IRoomMemberMonitor::RoomMembers RoomMemberMonitor::MapMembers(const tavrin::room::Room::Members& members) {
    RoomMembers result;
    result.reserve(members.size());
    auto table = std::make_shared<MemberTable>(kRoomMemberMonitorBucketCount);
    std::shared_ptr<MemberTable> previous;
    {
        std::lock_guard<std::mutex> lock(tableMutex_);
        // Taking the old table and setting the new one under one lock hides the null pointer left
        // by the move from GetCurrentRoomMembers.
        previous = std::move(members_);
        members_ = table;
    }
    for (const auto& model : members) {
        const std::string sessionId = model->GetSessionId();
        std::shared_ptr<IRoomMember> member;
        // Models are compared by address: the same object under a known session id keeps its
        // wrapper, while a different object is given a new one below.
        if (previous->TryValueFor(sessionId, &member) && &member->GetModel() != model.get()) {
            // The room keeps one model per session; a new one under a known session id must not end the
            // room's update on its thread, so the member is wrapped anew.
            TAVRIN_LOG(roomModelExtensionsFactory_->GetLogger(), Error)
                << "Member model [" << api::room::Member::GetCurrentState(model)
                << "] has changed address in between updates";
            member.reset();
        }
        if (!member) {
            member = roomModelExtensionsFactory_->CreateRoomMember(model);
        }
        // Inserted before the move below, which empties member.
        table->Insert(sessionId, member);
        result.push_back(std::move(member));
    }
    return result;
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
