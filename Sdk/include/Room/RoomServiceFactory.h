#pragma once

#include "Sdk/Room/ChannelOptionsBuilder.h"
#include "Sdk/Room/RoomOptionsBuilder.h"
#include "Sdk/Room/RoomService.h"

#include <memory>

namespace tavrin {
namespace kovra {
class Kovra;
}  // namespace kovra

namespace room {

class RoomServiceFactory {
public:
    // The room service of an initialised session; throws TavrinException for a session that was never
    // initialised.
    static std::shared_ptr<RoomService> CreateRoomService(const std::shared_ptr<kovra::Kovra>& session);
    // Empty builders of the options that CreateRoom takes.
    static std::shared_ptr<RoomOptionsBuilder> CreateRoomOptionsBuilder();
    static std::shared_ptr<ChannelOptionsBuilder> CreateChannelOptionsBuilder();
};

}  // namespace room
}  // namespace tavrin
