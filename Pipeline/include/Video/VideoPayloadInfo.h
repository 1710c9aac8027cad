/*
 * Groups the frame properties of a video payload in one plain value and prints them on one line,
 * leaving each member's text to that member's own stream operator.
 */
#pragma once

#include "Pipeline/SourceDeviceFacingMode.h"
#include "Pipeline/Video/Dimensions.h"
#include "Pipeline/Video/InterlacingMode.h"
#include "Pipeline/Video/VideoMediaMarker.h"

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace pipeline {
namespace video {

// What only a video payload carries: its frame's properties.
struct VideoPayloadInfo {
    // Defaults make a fresh value an unmarked, progressive frame number 0 with both sizes 0 by 0.
    VideoMediaMarker marker = VideoMediaMarker::kNone;
    Dimensions displayDimensions;
    Dimensions storageDimensions;
    SourceDeviceFacingMode sourceDeviceFacingMode = SourceDeviceFacingMode::kUndefined;
    // Signed, so the difference of two frame numbers can go below zero without wrapping.
    int64_t frameNumber = 0;
    InterlacingMode interlacingMode = InterlacingMode::kProgressive;
};

inline std::ostream& operator<<(std::ostream& stream, const VideoPayloadInfo& info) {
    return stream << "VideoPayloadInfo[Marker=" << info.marker << ",DisplayDimensions=" << info.displayDimensions
                  << ",StorageDimensions=" << info.storageDimensions
                  << ",SourceDeviceFacingMode=" << info.sourceDeviceFacingMode << ",FrameNumber=" << info.frameNumber
                  << ",InterlacingMode=" << info.interlacingMode << "]";
}

}  // namespace video
}  // namespace pipeline
}  // namespace tavrin
