#include "Api/Express/RoomExpress.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

void RoomExpress::JoinRoom(const std::shared_ptr<const tavrin::express::JoinRoomOptions>& /*options*/,
                           const JoinRoomCallback& /*joinCallback*/,
                           const MembersChangedCallback& /*membersChangedCallback*/) {}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
