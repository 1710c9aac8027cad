#pragma once

namespace tavrin {
namespace room {

// What an application asks a new room to be; made by its builder.
class RoomOptions {
public:
    virtual ~RoomOptions() = default;
};

}  // namespace room
}  // namespace tavrin
