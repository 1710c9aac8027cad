#pragma once

#include "Api/Express/IRoomMember.h"
#include "Sdk/Common/RequestStatus.h"

#include "Common/Observable/IObservable.h"

#include <memory>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

// Follows one room's member list as Express members that keep their identity per member session.
class IRoomMemberMonitor {
public:
    using RoomMembers = std::vector<std::shared_ptr<IRoomMember>>;

    virtual ~IRoomMemberMonitor() = default;

    // One list of Express members, in the room's order, for every member list of the room.
    virtual std::shared_ptr<observable::IObservable<RoomMembers, tavrin::common::RequestStatus>> MembersChanged() = 0;
    // The members mapped last, in no particular order.
    virtual RoomMembers GetCurrentRoomMembers() const = 0;
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
