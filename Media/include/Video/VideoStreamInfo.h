#pragma once

#include <cstdint>

namespace tavrin {
namespace media {
namespace video {

// The description of an incoming video stream.
struct VideoStreamInfo {
    uint32_t clockRate = 90000;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
