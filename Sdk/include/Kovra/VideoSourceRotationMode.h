#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace kovra {

// What the orientation of captured video follows.
enum class VideoSourceRotationMode : int32_t {
    Automatic = 0,
    FollowDeviceRotation = 1,
    FollowUiRotation = 2,
};

// The value's name; nothing for a value outside the enumeration.
inline std::ostream& operator<<(std::ostream& stream, const VideoSourceRotationMode& mode) {
    switch (mode) {
        case VideoSourceRotationMode::Automatic:
            return stream << "Automatic";
        case VideoSourceRotationMode::FollowDeviceRotation:
            return stream << "FollowDeviceRotation";
        case VideoSourceRotationMode::FollowUiRotation:
            return stream << "FollowUiRotation";
    }
    return stream;
}

}  // namespace kovra
}  // namespace tavrin
