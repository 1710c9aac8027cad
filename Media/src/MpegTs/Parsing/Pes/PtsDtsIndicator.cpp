/*
 * Prints a time stamp indicator by its enumerator name, for use in log messages.
 */
#include "Media/MpegTs/Parsing/Pes/PtsDtsIndicator.h"

namespace tavrin {
namespace media {
namespace mpegts {
namespace parsing {
namespace pes {

std::ostream& operator<<(std::ostream& stream, const PtsDtsIndicator& indicator) {
    switch (indicator) {
        case PtsDtsIndicator::kNoPtsOrDts:
            return stream << "kNoPtsOrDts";
        case PtsDtsIndicator::kForbidden:
            return stream << "kForbidden";
        case PtsDtsIndicator::kOnlyPts:
            return stream << "kOnlyPts";
        case PtsDtsIndicator::kPtsAndDts:
            return stream << "kPtsAndDts";
    }
    // Reached by a value cast from a number outside the enumerators. The cast to int prints that
    // number and keeps this operator from calling itself.
    return stream << "[Unknown tavrin::media::mpegts::parsing::pes::PtsDtsIndicator=" << static_cast<int>(indicator)
                  << "]";
}

}  // namespace pes
}  // namespace parsing
}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
