#pragma once

#include <chrono>
#include <ostream>

namespace tavrin {
namespace kovra {

// How a renderer's time shift picks renditions and fetches chunks.
struct TimeShiftOptions {
    bool viewportSizeBasedRenditionSelectionEnabled = true;
    bool lowerBandwidthWhileSeekingEnabled = true;
    // Zero or less: the time shift's own default.
    std::chrono::milliseconds chunkRetrievalTimeout{0};
};

std::ostream& operator<<(std::ostream& stream, const TimeShiftOptions& options);

}  // namespace kovra
}  // namespace tavrin
