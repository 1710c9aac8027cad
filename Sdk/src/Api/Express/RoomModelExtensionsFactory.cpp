/*
 * Builds Express room members and member monitors, handing each the factories held here and a
 * shared pointer to this factory, which therefore lives as long as they do.
 */
#include "Api/Express/RoomModelExtensionsFactory.h"

#include "Api/Express/RoomMember.h"
#include "Api/Express/RoomMemberMonitor.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

std::shared_ptr<IRoomMember> RoomModelExtensionsFactory::CreateRoomMember(
    const std::shared_ptr<tavrin::room::Member>& member) const {
    // In a const method shared_from_this() yields a pointer to const, the type RoomMember's
    // constructor takes.
    return std::make_shared<RoomMember>(member, disposableFactory_, observableFactory_, adapterFactory_,
                                        shared_from_this(), logger_);
}

std::shared_ptr<IRoomMemberMonitor> RoomModelExtensionsFactory::CreateRoomMemberMonitor(
    const std::shared_ptr<const tavrin::room::Room>& room) const {
    return std::make_shared<RoomMemberMonitor>(room, observableFactory_, adapterFactory_, shared_from_this());
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
