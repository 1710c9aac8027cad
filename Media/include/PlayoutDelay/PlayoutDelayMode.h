#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace media {
namespace playoutdelay {

// Which chain of rules moves a controller's offset.
enum class PlayoutDelayMode : int32_t {
    Strict = 0,
    Adaptive = 1,
};

inline std::ostream& operator<<(std::ostream& stream, PlayoutDelayMode mode) {
    return stream << "[Unknown tavrin::media::playoutdelay::PlayoutDelayMode=" << static_cast<int32_t>(mode) << "]";
}

}  // namespace playoutdelay
}  // namespace media
}  // namespace tavrin
