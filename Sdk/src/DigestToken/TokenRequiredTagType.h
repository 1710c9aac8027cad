#pragma once

#include <cstdint>

namespace tavrin {
namespace sdk {
namespace digesttoken {

// What the tag a token requires of a channel or room names.
enum class TokenRequiredTagType : int32_t {
    Unknown = 0,
    ChannelId = 1,
    ChannelAlias = 2,
    RoomId = 3,
    RoomAlias = 4,
};

}  // namespace digesttoken
}  // namespace sdk
}  // namespace tavrin
