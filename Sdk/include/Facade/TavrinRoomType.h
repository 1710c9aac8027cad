#pragma once

#include <cstdint>

namespace tavrin {
namespace facade {

// The kind of a room. Numbered like the core's; crosses only through TavrinRoomTypeConverter.
enum class TavrinRoomType : int64_t {
    DirectChat = 0,
    MultiPartyChat = 1,
    ModeratedChat = 2,
    TownHall = 3,
    Channel = 4,
};

}  // namespace facade
}  // namespace tavrin
