/*
 * Writes a render device playback status to a stream as its name, or as a number when it has none.
 */
#include "Media/RenderDevicePlaybackStatus.h"

namespace tavrin {
namespace media {

std::ostream& operator<<(std::ostream& stream, const RenderDevicePlaybackStatus& value) {
    // Without a default label, compilers can warn when a new enumerator has no case here.
    switch (value) {
        case RenderDevicePlaybackStatus::Ready:
            return stream << "Ready";
        case RenderDevicePlaybackStatus::Playing:
            return stream << "Playing";
        case RenderDevicePlaybackStatus::PlayingWithTimestamps:
            return stream << "PlayingWithTimestamps";
        case RenderDevicePlaybackStatus::Paused:
            return stream << "Paused";
        case RenderDevicePlaybackStatus::Stopped:
            return stream << "Stopped";
        case RenderDevicePlaybackStatus::Failed:
            return stream << "Failed";
        case RenderDevicePlaybackStatus::Ended:
            return stream << "Ended";
    }
    // The cast to int64_t makes the value print as a number, since a scoped enum has no stream
    // output of its own.
    return stream << "[Unknown tavrin::media::RenderDevicePlaybackStatus=" << static_cast<int64_t>(value) << "]";
}

}  // namespace media
}  // namespace tavrin
