#pragma once

namespace tavrin {
namespace express {

// Built by a PublishToRoomOptionsBuilder; read by RoomExpress::PublishToRoom.
class PublishToRoomOptions {
public:
    virtual ~PublishToRoomOptions() = default;
};

}  // namespace express
}  // namespace tavrin
