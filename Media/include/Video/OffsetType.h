#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace media {
namespace video {

// Whether a frame's offset from its anchor is in pixels or in fractions of the free space.
enum class OffsetType : uint8_t {
    Absolute = 0,
    Relative = 1,
};

// The value's name; "[Unknown tavrin::media::video::OffsetType=<n>]" for any other value.
std::ostream& operator<<(std::ostream& stream, const OffsetType& value);

}  // namespace video
}  // namespace media
}  // namespace tavrin
