#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace media {
namespace video {

// What the orientation of captured video follows.
enum class VideoSourceRotationMode : int32_t {
    Automatic = 0,
    FollowDeviceRotation = 1,
    FollowUiRotation = 2,
};

// The value's name; "[Unknown tavrin::media::video::VideoSourceRotationMode=<n>]" for any other value.
std::ostream& operator<<(std::ostream& stream, const VideoSourceRotationMode& value);

}  // namespace video
}  // namespace media
}  // namespace tavrin
