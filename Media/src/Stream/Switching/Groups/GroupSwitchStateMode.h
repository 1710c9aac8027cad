#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace media {
namespace stream {
namespace switching {
namespace groups {

// A group's role in a switch: being left, or being switched to (or current).
enum class GroupSwitchStateMode : uint32_t {
    kFrom = 0,
    kTo = 1,
};

inline std::ostream& operator<<(std::ostream& stream, GroupSwitchStateMode mode) {
    switch (mode) {
        case GroupSwitchStateMode::kFrom:
            return stream << "From";
        case GroupSwitchStateMode::kTo:
            return stream << "To";
    }
    return stream << "[Unknown tavrin::media::stream::switching::groups::GroupSwitchStateMode="
                  << static_cast<uint32_t>(mode) << "]";
}

}  // namespace groups
}  // namespace switching
}  // namespace stream
}  // namespace media
}  // namespace tavrin
