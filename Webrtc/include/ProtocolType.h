#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace webrtc {

// The class of a datagram on a port that carries STUN, DTLS, RTP and RTCP at once.
enum class ProtocolType : uint8_t {
    Stun = 0,
    Dtls = 1,
    Rtp = 2,
    Rtcp = 3,
    Unknown = 255,
};

// "stun", "dtls", "rtp", "rtcp", "unknown"; any other value "[Unknown tavrin::webrtc::ProtocolType=<n>]".
std::ostream& operator<<(std::ostream& stream, const ProtocolType& type);

}  // namespace webrtc
}  // namespace tavrin
