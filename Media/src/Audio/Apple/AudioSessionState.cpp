/*
 * Writes an audio session state to a stream by its name. The switch has no default, so a value
 * outside the enumeration reaches the last line, which prints its number.
 */
#include "Media/Audio/Apple/AudioSessionState.h"

namespace tavrin {
namespace media {
namespace audio {
namespace apple {

std::ostream& operator<<(std::ostream& stream, const AudioSessionState& state) {
    switch (state) {
        case AudioSessionState::Inactive:
            return stream << "Inactive";
        case AudioSessionState::Active:
            return stream << "Active";
        case AudioSessionState::Deactivating:
            return stream << "Deactivating";
        case AudioSessionState::Activating:
            return stream << "Activating";
    }
    return stream << "[Unknown tavrin::media::audio::apple::AudioSessionState=" << static_cast<uint32_t>(state) << "]";
}

}  // namespace apple
}  // namespace audio
}  // namespace media
}  // namespace tavrin
