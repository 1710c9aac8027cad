#include "Platform/Capture/MediaTime.h"

#include <algorithm>

namespace tavrin {
namespace media {
namespace platform {
namespace capture {

MediaTime MediaTime::Subtract(const MediaTime& other) const {
    if (!valid || !other.valid) {
        return Invalid();
    }
    if (timescale == other.timescale) {
        return Make(value - other.value, timescale);
    }
    const int32_t scale = std::max(timescale, other.timescale);
    const auto rescale = [scale](const MediaTime& time) {
        return static_cast<int64_t>(static_cast<double>(time.value) * scale / time.timescale);
    };
    return Make(rescale(*this) - rescale(other), scale);
}

}  // namespace capture
}  // namespace platform
}  // namespace media
}  // namespace tavrin
