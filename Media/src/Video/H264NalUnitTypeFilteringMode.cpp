/*
 * Gives the filtering mode a readable name for logs, and shows the number for a value outside the
 * two known modes.
 */
#include "Media/Video/H264NalUnitTypeFilteringMode.h"

#include <ostream>

namespace tavrin {
namespace media {
namespace video {

std::ostream& operator<<(std::ostream& stream, H264NalUnitTypeFilteringMode mode) {
    switch (mode) {
        case H264NalUnitTypeFilteringMode::kWhitelist:
            return stream << "whitelist";
        case H264NalUnitTypeFilteringMode::kBlacklist:
            return stream << "blacklist";
    }
    return stream << "[Unknown tavrin::media::video::H264NalUnitTypeFilteringMode=" << static_cast<int>(mode) << "]";
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
