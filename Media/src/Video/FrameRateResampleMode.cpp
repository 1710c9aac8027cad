/*
 * Writes a frame rate resample mode as its enumerator name, for text output.
 */
#include "Media/Video/FrameRateResampleMode.h"

#include <ostream>

namespace tavrin {
namespace media {
namespace video {

std::ostream& operator<<(std::ostream& stream, FrameRateResampleMode mode) {
    switch (mode) {
        case FrameRateResampleMode::none:
            return stream << "none";
        case FrameRateResampleMode::upsample:
            return stream << "upsample";
        case FrameRateResampleMode::downsample:
            return stream << "downsample";
        case FrameRateResampleMode::resample:
            return stream << "resample";
    }
    // Values outside the enumerators end up here and print as an unsigned number; the cast also
    // keeps the insertion from calling this operator again.
    return stream << "[Unknown tavrin::media::video::FrameRateResampleMode=" << static_cast<uint32_t>(mode) << "]";
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
