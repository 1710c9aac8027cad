/*
 * Writes an echo cancelation mode to a stream as its plain name, for logs and messages.
 */
#include "Media/Audio/AudioEchoCancelationMode.h"

namespace tavrin {
namespace media {
namespace audio {

std::ostream& operator<<(std::ostream& stream, const AudioEchoCancelationMode& value) {
    switch (value) {
        case AudioEchoCancelationMode::Undefined:
            return stream << "Undefined";
        case AudioEchoCancelationMode::On:
            return stream << "On";
        case AudioEchoCancelationMode::Off:
            return stream << "Off";
    }
    // Reached when the value matches no case, such as an integer cast to the enum; the number is
    // printed to keep it traceable.
    return stream << "[Unknown tavrin::media::audio::AudioEchoCancelationMode=" << static_cast<int64_t>(value) << "]";
}

}  // namespace audio
}  // namespace media
}  // namespace tavrin
