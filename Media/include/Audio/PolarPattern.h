#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace media {
namespace audio {

// The directional sensitivity of a microphone.
enum class PolarPattern : int32_t {
    kUnknown = 0,
    kOmnidirectional = 1,
    kCardioid = 2,
    kSubcardioid = 3,
};

// The value's name; "[Unknown tavrin::media::audio::PolarPattern=<n>]" for any other value.
std::ostream& operator<<(std::ostream& stream, const PolarPattern& value);

}  // namespace audio
}  // namespace media
}  // namespace tavrin
