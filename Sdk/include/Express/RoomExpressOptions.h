#pragma once

namespace tavrin {
namespace express {

// The options of a Room Express object; built by a RoomExpressOptionsBuilder.
class RoomExpressOptions {
public:
    virtual ~RoomExpressOptions() = default;
};

}  // namespace express
}  // namespace tavrin
