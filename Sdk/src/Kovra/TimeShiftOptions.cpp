/*
 * Writes time shift options as one line of name=value pairs.
 */
#include "Sdk/Kovra/TimeShiftOptions.h"

namespace tavrin {
namespace kovra {

std::ostream& operator<<(std::ostream& stream, const TimeShiftOptions& options) {
    // count() gives a bare number, so the ms suffix is right only while chunkRetrievalTimeout is a
    // duration in milliseconds.
    return stream << "TimeShiftOptions[viewportSizeBasedRenditionSelectionEnabled="
                  << options.viewportSizeBasedRenditionSelectionEnabled
                  << ", lowerBandwidthWhileSeekingEnabled=" << options.lowerBandwidthWhileSeekingEnabled
                  << ", chunkRetrievalTimeout=" << options.chunkRetrievalTimeout.count() << "ms]";
}

}  // namespace kovra
}  // namespace tavrin
