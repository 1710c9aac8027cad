#pragma once

#include "Common/Math/Rational.h"
#include "FramesPerSecond.h"

#include <chrono>
#include <ratio>

namespace tavrin {
namespace pipeline {

// An exact fraction of microseconds.
using MediaDurationRational = std::chrono::duration<math::Rational, std::micro>;

class MediaDurationConverter {
public:
    // The exact duration of one frame: 30 frames per second give 100000/3 us. Throws TavrinException
    // for a rate of 0 or one beyond the signed 64-bit range.
    static MediaDurationRational ToMediaDurationRational(const FramesPerSecond& framesPerSecond);
};

}  // namespace pipeline
}  // namespace tavrin
