#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace media {
namespace video {

// How a camera focuses.
enum class AutoFocusMode : int32_t {
    Automatic = 0,
    Locked = 1,
    AutoThenLocked = 2,
    Continuous = 3,
};

// The value's name; "[Unknown tavrin::media::video::AutoFocusMode=<n>]" for any other value.
std::ostream& operator<<(std::ostream& stream, const AutoFocusMode& value);

}  // namespace video
}  // namespace media
}  // namespace tavrin
