/*
 * Prints a DvrType as a lowercase word; a value outside the two named enumerators falls through
 * the switch and prints its number.
 */
#include "Media/DVR/DvrType.h"

namespace tavrin {
namespace media {
namespace dvr {

std::ostream& operator<<(std::ostream& stream, DvrType type) {
    switch (type) {
        case DvrType::live:
            return stream << "live";
        case DvrType::vod:
            return stream << "vod";
    }
    return stream << "[Unknown tavrin::media::dvr::DvrType=" << static_cast<uint32_t>(type) << "]";
}

}  // namespace dvr
}  // namespace media
}  // namespace tavrin
