#pragma once

#include <cstdint>

namespace tavrin {
namespace media {
namespace video {

class VideoEncodingUtilities {
public:
    // Worker threads a software encoder may use for the frame size on this machine: 1, 2, 3 or 8.
    static uint16_t GetNumberOfWorkerThreads(uint16_t width, uint16_t height);
    // The same for a given number of hardware threads (0: unknown).
    static uint16_t GetNumberOfWorkerThreads(uint16_t width, uint16_t height, unsigned cores);
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
