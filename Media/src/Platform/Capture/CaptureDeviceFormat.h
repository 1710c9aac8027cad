#pragma once

#include "Platform/Capture/FrameRateRange.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace platform {
namespace capture {

// The platform's auto-focus systems; 2 is phase detection.
enum class AutoFocusSystem : int32_t { None = 0, ContrastDetection = 1, PhaseDetection = 2 };

// Linux stand-in for one format a camera can capture in: its size, frame-rate ranges, HDR support and
// auto-focus system.
struct CaptureDeviceFormat {
    size_t width = 0;
    size_t height = 0;
    std::vector<FrameRateRange> frameRateRanges;
    bool videoHdrSupported = false;
    AutoFocusSystem autoFocusSystem = AutoFocusSystem::None;

    // "<CaptureDeviceFormat: 1280x720, 1-30 fps, HDR=no, AF=2>", each range listed.
    std::string GetDescription() const;
};

}  // namespace capture
}  // namespace platform
}  // namespace media
}  // namespace tavrin
