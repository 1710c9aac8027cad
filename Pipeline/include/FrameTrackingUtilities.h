#pragma once

#include "Common/Statistics/Point.h"
#include "Common/Statistics/PointFactory.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace pipeline {

// Builds the statistics points of the frame-counting filters. Immutable; usable from any thread.
class FrameTrackingUtilities {
public:
    explicit FrameTrackingUtilities(std::shared_ptr<const statistics::PointFactory> pointFactory);

    // A count point (metric kind 2), stamped with the current time by the point builder.
    statistics::Point CreateFrameCountPoint(uint64_t count) const;
    // A sampled point (metric kind 0) whose interval starts and ends at the given time.
    statistics::Point CreateTimeOfFramePoint(
        uint64_t value,
        const std::chrono::time_point<std::chrono::system_clock, std::chrono::microseconds>& time) const;

private:
    const std::shared_ptr<const statistics::PointFactory> pointFactory_;
};

}  // namespace pipeline
}  // namespace tavrin
