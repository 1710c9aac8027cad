#include "Media/Audio/PolarPattern.h"

namespace tavrin {
namespace media {
namespace audio {

std::ostream& operator<<(std::ostream& stream, const PolarPattern& value) {
    switch (value) {
        case PolarPattern::kUnknown:
            return stream << "kUnknown";
        case PolarPattern::kOmnidirectional:
            return stream << "kOmnidirectional";
        case PolarPattern::kCardioid:
            return stream << "kCardioid";
        case PolarPattern::kSubcardioid:
            return stream << "kSubcardioid";
    }
    return stream << "[Unknown tavrin::media::audio::PolarPattern=" << static_cast<int64_t>(value) << "]";
}

}  // namespace audio
}  // namespace media
}  // namespace tavrin
