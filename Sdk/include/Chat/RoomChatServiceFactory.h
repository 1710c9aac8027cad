#pragma once

#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace room {
class RoomService;
}  // namespace room

namespace chat {

class RoomChatService;

// Makes the chat service of a room service.
class RoomChatServiceFactory {
public:
    // The room service may be wrapped in transparent decorators, but beneath them it must be the SDK's own;
    // otherwise, or when it is empty, this throws TavrinException. The chat service is handed the room
    // service as given and gets a dispatcher of its own, named after the room active now. Duplicate MIME
    // types count once.
    static std::shared_ptr<RoomChatService> CreateRoomChatService(
        const std::shared_ptr<tavrin::room::RoomService>& roomService, unsigned long batchSize,
        const std::vector<std::string>& mimeTypes);
};

}  // namespace chat
}  // namespace tavrin
