#include "Api/Express/RoomExpress.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

void RoomExpress::CreateRoom(const std::shared_ptr<const tavrin::room::RoomOptions>& /*options*/,
                             const CreateRoomCallback& /*callback*/) {}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
