#pragma once

#include <string>

namespace tavrin {
namespace room {

// A room as the programming interface shows it.
class Room {
public:
    virtual ~Room() = default;

    virtual const std::string& GetRoomId() const = 0;
};

}  // namespace room
}  // namespace tavrin
