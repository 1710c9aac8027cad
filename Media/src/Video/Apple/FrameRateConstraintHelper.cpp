/*
 * Settles on one target rate from the constraints, then scans the active format's ranges for it. A
 * range holding the exact value or the target ends the scan; otherwise each range that overlaps
 * the limits offers its nearer bound, and the closest offer wins.
 */
#include "Video/Apple/FrameRateConstraintHelper.h"

#include "Platform/Capture/CaptureDevice.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tavrin {
namespace media {
namespace video {
namespace apple {

namespace {

constexpr double kTargetWithoutBounds = 15;

}  // namespace

bool FrameRateConstraintHelper::CanSatisfyConstraint(const platform::capture::CaptureDevice& device,
                                                     const SourceDeviceConstraintSet& constraints, double* frameRate) {
    const auto bounds = constraints.GetTypedConstraints();
    double target = kTargetWithoutBounds;
    if (bounds.ideal) {
        target = *bounds.ideal;
    } else if (bounds.max) {
        // A minimum of 10 and a maximum of 30 give a target of 20.
        target = bounds.min ? (*bounds.min + *bounds.max) / 2 : *bounds.max;
    } else if (bounds.min) {
        target = *bounds.min;
    }

    const auto format = device.GetActiveFormat();
    if (!format || format->frameRateRanges.empty()) {
        return false;
    }
    bool found = false;
    double closest = 0;
    double closestDistance = std::numeric_limits<double>::max();
    for (const auto& range : format->frameRateRanges) {
        const double low = range.minFrameRate;
        const double high = range.maxFrameRate;
        double upper = high;
        if (bounds.max) {
            if (*bounds.max < low) {
                continue;
            }
            upper = std::min(high, *bounds.max);
        }
        double lower = low;
        if (bounds.min) {
            if (*bounds.min > high) {
                continue;
            }
            lower = std::max(low, *bounds.min);
        }
        if (bounds.exact) {
            if (low <= *bounds.exact && *bounds.exact <= high) {
                *frameRate = *bounds.exact;
                return true;
            }
        } else if (low <= target && target <= high) {
            *frameRate = target;
            return true;
        }
        // With limits 10 to 30, target 20 and a range of 25 to 60, lower is 25 and upper 30; 25 is
        // 5 away against 10, so it is offered. A tie goes to upper.
        const double candidate = std::fabs(lower - target) < std::fabs(upper - target) ? lower : upper;
        const double distance = std::fabs(candidate - target);
        // The strict comparison keeps the earlier range when two are equally close.
        if (distance < closestDistance) {
            closestDistance = distance;
            closest = candidate;
            found = true;
        }
    }
    // Ranges that miss an exact value still record a candidate above, so exact has to be tested
    // here to keep a merely close rate from being accepted.
    if (bounds.exact || !found) {
        return false;
    }
    *frameRate = closest;
    return true;
}

}  // namespace apple
}  // namespace video
}  // namespace media
}  // namespace tavrin
