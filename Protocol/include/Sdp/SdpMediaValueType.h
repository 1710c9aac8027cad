#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace sdp {

// The media type of an m= line.
enum class SdpMediaValueType : uint8_t {
    Audio = 0,
    Video = 1,
    Text = 2,
    Application = 3,
    Message = 4,
    Unknown = 255,
};

// "audio", "video", "text", "application", "message", "unknown"; any other value as
// "[Unknown tavrin::protocol::sdp::SdpMediaValueType=<n>]".
std::ostream& operator<<(std::ostream& stream, SdpMediaValueType type);

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
