#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace webrtc {

// kGathering while the description names no media section or no SSRC yet; kClosed is final.
enum class StreamStateType : uint8_t {
    kClosed = 0,
    kGathering = 1,
    kComplete = 2,
};

inline std::ostream& operator<<(std::ostream& stream, StreamStateType state) {
    switch (state) {
        case StreamStateType::kClosed:
            return stream << "kClosed";
        case StreamStateType::kGathering:
            return stream << "kGathering";
        case StreamStateType::kComplete:
            return stream << "kComplete";
    }
    return stream << "[Unknown tavrin::webrtc::StreamStateType=" << static_cast<uint32_t>(state) << "]";
}

}  // namespace webrtc
}  // namespace tavrin
