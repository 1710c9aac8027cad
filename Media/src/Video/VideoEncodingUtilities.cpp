#include "VideoEncodingUtilities.h"

#include "Common/System/Checks.h"

#include <thread>

namespace tavrin {
namespace media {
namespace video {

uint16_t VideoEncodingUtilities::GetNumberOfWorkerThreads(uint16_t width, uint16_t height) {
    static const unsigned cores = std::thread::hardware_concurrency();
    return GetNumberOfWorkerThreads(width, height, cores);
}

uint16_t VideoEncodingUtilities::GetNumberOfWorkerThreads(uint16_t width, uint16_t height, unsigned cores) {
    if (cores == 0) {
        TAVRIN_DEBUG_ASSERT(false, "Could not determine the number of cores on this system. Will assume 2.");
        cores = 2;
    }
    const uint32_t pixels = static_cast<uint32_t>(width) * height;
    if (pixels >= 1920u * 1080u && cores >= 8) {
        return 8;
    }
    if (pixels > 1280u * 960u && cores >= 6) {
        return 3;
    }
    if (pixels > 320u * 240u && cores >= 3) {
        return 2;
    }
    return 1;
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
