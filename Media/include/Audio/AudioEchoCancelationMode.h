#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace media {
namespace audio {

// Whether audio processing cancels echo; Undefined leaves it to the platform.
enum class AudioEchoCancelationMode : int32_t {
    Undefined = 0,
    On = 1,
    Off = 2,
};

// The value's name; "[Unknown tavrin::media::audio::AudioEchoCancelationMode=<n>]" for any other value.
std::ostream& operator<<(std::ostream& stream, const AudioEchoCancelationMode& value);

}  // namespace audio
}  // namespace media
}  // namespace tavrin
