#pragma once

#include "Media/Platform/Apple/NativeFrameImage.h"

#include <cstddef>
#include <cstdint>

namespace tavrin {
namespace test {

// What the platform stand-ins show and capture, for tests above the media module: the display layer is
// the render surface a video render device hands to its surface-ready callback, and camera pictures are
// those of the stand-in camera, which burns its frame number into each.
class StandInPictures {
public:
    // Samples the display layer has been given.
    static size_t DisplayedCount(const void* surface);
    // The last picture given to the display layer; false without one.
    static bool TryReadLastDisplayed(const void* surface, media::platform::apple::NativeFrameImage* image);
    // The frame number burnt into a camera picture.
    static uint32_t ReadCameraFrameNumber(const media::platform::apple::NativeFrameImage& image);
    // Luma PSNR of a picture against the stand-in camera's frame of that number at the same size; 0 when the
    // picture has no luma plane of that size.
    static double CameraLumaPsnr(const media::platform::apple::NativeFrameImage& image, uint32_t frameNumber);
};

}  // namespace test
}  // namespace tavrin
