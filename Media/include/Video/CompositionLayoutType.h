#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace media {
namespace video {

// How a composition lays out its sources.
enum class CompositionLayoutType : int32_t {
    // A square grid over a blank background.
    Grid = 0,
    // A row of thumbnails over the first source.
    PictureInPicture = 1,
    // The first source alone.
    ReturnFirstFrame = 2,
};

// The value's name; "[Unknown tavrin::media::video::CompositionLayoutType=<n>]" for any other value.
std::ostream& operator<<(std::ostream& stream, const CompositionLayoutType& value);

}  // namespace video
}  // namespace media
}  // namespace tavrin
