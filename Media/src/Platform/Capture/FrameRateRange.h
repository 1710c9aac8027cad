#pragma once

#include "Platform/Capture/MediaTime.h"

#include <cstdint>

namespace tavrin {
namespace media {
namespace platform {
namespace capture {

// Linux stand-in for one frame-rate range of a camera format: rates in frames per second and the
// frame durations they bound (the shortest duration belongs to the highest rate).
struct FrameRateRange {
    double minFrameRate = 0;
    double maxFrameRate = 0;
    MediaTime minFrameDuration;
    MediaTime maxFrameDuration;

    static FrameRateRange Make(int32_t minFrameRate, int32_t maxFrameRate) {
        return FrameRateRange{static_cast<double>(minFrameRate), static_cast<double>(maxFrameRate),
                              MediaTime::Make(1, maxFrameRate), MediaTime::Make(1, minFrameRate)};
    }
};

}  // namespace capture
}  // namespace platform
}  // namespace media
}  // namespace tavrin
