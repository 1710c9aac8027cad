#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace webrtc {

// The signalling states of a peer connection. A connection starts in kStable and only ever moves to
// kClosed.
enum class RtcSignalingStateType : uint8_t {
    kStable = 0,
    kHaveLocalOffer = 1,
    kHaveRemoteOffer = 2,
    kHaveLocalPranswer = 3,
    kHaveRemotePranswer = 4,
    kClosed = 5,
};

std::ostream& operator<<(std::ostream& stream, RtcSignalingStateType state);

}  // namespace webrtc
}  // namespace tavrin
