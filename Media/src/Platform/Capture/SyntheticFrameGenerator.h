#pragma once

#include "Platform/Capture/SampleBuffer.h"

#include <cstddef>
#include <cstdint>

namespace tavrin {
namespace media {
namespace platform {
namespace capture {

// Makes the frames of a stand-in camera: a diagonal luma ramp that moves by 4 levels per frame, flat
// mid-grey chroma, and the frame number burnt into the top 8 rows of luma as 32 blocks of 8 by 8
// pixels, most significant bit first (235 for a one, 16 for a zero), so it survives lossy coding.
class SyntheticFrameGenerator {
public:
    static constexpr size_t kBitBlockSize = 8;
    static constexpr uint8_t kOneLevel = 235;
    static constexpr uint8_t kZeroLevel = 16;

    // Frame frameNumber of a capture at framesPerSecond, time-stamped frameNumber / framesPerSecond s.
    static SampleBuffer MakeFrame(uint32_t pixelFormat, size_t width, size_t height, uint32_t frameNumber,
                                  int32_t framesPerSecond);
    // The frame number read back from a luma plane; the blocks are sampled at their centres.
    static uint32_t ReadFrameNumber(const uint8_t* luma, size_t bytesPerRow, size_t width);
};

}  // namespace capture
}  // namespace platform
}  // namespace media
}  // namespace tavrin
