#pragma once

#include <cstdint>

namespace tavrin {
namespace webrtc {

// A track is live from creation and ends once.
enum class MediaStreamTrackReadyState : uint8_t {
    kLive = 0,
    kEnded = 2,
};

}  // namespace webrtc
}  // namespace tavrin
