#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace webrtc {

// Whether media data arrives; an event only, stored by no stream.
enum class StreamDataState : uint8_t {
    kNone = 0,
    kData = 1,
};

inline std::ostream& operator<<(std::ostream& stream, StreamDataState state) {
    switch (state) {
        case StreamDataState::kNone:
            return stream << "none";
        case StreamDataState::kData:
            return stream << "data";
    }
    return stream << "[Unknown tavrin::webrtc::StreamDataState=" << static_cast<uint32_t>(state) << "]";
}

}  // namespace webrtc
}  // namespace tavrin
