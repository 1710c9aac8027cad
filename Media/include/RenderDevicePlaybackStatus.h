#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace media {

// What a render device is doing with its payloads.
enum class RenderDevicePlaybackStatus : int32_t {
    Ready = 0,
    Playing = 1,
    PlayingWithTimestamps = 2,
    Paused = 3,
    Stopped = 4,
    Failed = 5,
    Ended = 6,
};

// The value's name; "[Unknown tavrin::media::RenderDevicePlaybackStatus=<n>]" for any other value.
std::ostream& operator<<(std::ostream& stream, const RenderDevicePlaybackStatus& value);

}  // namespace media
}  // namespace tavrin
