/*
 * Numbers the ICE connection states and declares their printing; disconnected (5) follows failed
 * (4), so the order is no ranking.
 */
#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace webrtc {

// W3C numbering.
enum class RtcIceConnectionStateType : uint8_t {
    kNew = 0,
    kChecking = 1,
    kConnected = 2,
    kCompleted = 3,
    kFailed = 4,
    kDisconnected = 5,
    kClosed = 6,
};

std::ostream& operator<<(std::ostream& stream, const RtcIceConnectionStateType& state);

}  // namespace webrtc
}  // namespace tavrin
