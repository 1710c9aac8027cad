#include "Api/Express/RoomExpress.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

void RoomExpress::SubscribeToMemberStream(
    const std::shared_ptr<const tavrin::room::Stream>& /*stream*/,
    const std::shared_ptr<const tavrin::express::SubscribeToMemberStreamOptions>& /*options*/,
    const SubscribeToMemberStreamCallback& /*callback*/) {}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
