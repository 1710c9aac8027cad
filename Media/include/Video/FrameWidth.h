#pragma once

#include "Media/Video/FrameWidthType.h"

#include <boost/optional.hpp>

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace media {
namespace video {

// The width a picture is drawn at; the value that counts is the one matching the type.
struct FrameWidth {
    FrameWidthType type = FrameWidthType::Relative;
    // A fraction of the background's width.
    boost::optional<float> relativeWidth;
    // Pixels.
    boost::optional<uint64_t> absoluteWidth;
};

std::ostream& operator<<(std::ostream& stream, const FrameWidth& width);

}  // namespace video
}  // namespace media
}  // namespace tavrin
