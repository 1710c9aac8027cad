#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace room {

// The kind of a room. The numbers are the backend's.
enum class RoomType : int32_t {
    DirectChat = 0,
    MultiPartyChat = 1,
    ModeratedChat = 2,
    TownHall = 3,
    Channel = 4,
};

// The value's name; nothing for a value outside the enumeration.
inline std::ostream& operator<<(std::ostream& stream, const RoomType& value) {
    switch (value) {
        case RoomType::DirectChat:
            return stream << "DirectChat";
        case RoomType::MultiPartyChat:
            return stream << "MultiPartyChat";
        case RoomType::ModeratedChat:
            return stream << "ModeratedChat";
        case RoomType::TownHall:
            return stream << "TownHall";
        case RoomType::Channel:
            return stream << "Channel";
    }
    return stream;
}

}  // namespace room
}  // namespace tavrin
