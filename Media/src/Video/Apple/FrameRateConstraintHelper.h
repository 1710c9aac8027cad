#pragma once

#include "Media/SourceDeviceConstraintSet.h"

namespace tavrin {
namespace media {
namespace platform {
namespace capture {
class CaptureDevice;
}  // namespace capture
}  // namespace platform

namespace video {
namespace apple {

// Whether a camera's active format can run at a frame rate that meets a frame-rate constraint set.
class FrameRateConstraintHelper {
public:
    // True, with the rate in frameRate, when a range of the active format holds the exact value, or
    // (without one) the target: the ideal, else the maximum or the middle of minimum and maximum,
    // else the minimum, else 15; failing that, the range bound closest to the target. frameRate is
    // written only when true is returned.
    static bool CanSatisfyConstraint(const platform::capture::CaptureDevice& device,
                                     const SourceDeviceConstraintSet& constraints, double* frameRate);
};

}  // namespace apple
}  // namespace video
}  // namespace media
}  // namespace tavrin
