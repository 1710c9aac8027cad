#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace webrtc {

enum class StreamMuteState : uint8_t {
    kMuted = 0,
    kUnmuted = 1,
};

inline std::ostream& operator<<(std::ostream& stream, StreamMuteState state) {
    switch (state) {
        case StreamMuteState::kMuted:
            return stream << "muted";
        case StreamMuteState::kUnmuted:
            return stream << "unmuted";
    }
    return stream << "[Unknown tavrin::webrtc::StreamMuteState=" << static_cast<uint32_t>(state) << "]";
}

}  // namespace webrtc
}  // namespace tavrin
