/*
 * Prints the ICE connection state for logs, using the enumerator names with their leading k, not
 * the lower-case words of the WebRTC API. A value outside the enumeration falls past the switch
 * and is printed with its number, cast to unsigned because a scoped enumeration does not convert
 * by itself.
 */
#include "Webrtc/RtcIceConnectionStateType.h"

namespace tavrin {
namespace webrtc {

std::ostream& operator<<(std::ostream& stream, const RtcIceConnectionStateType& state) {
    switch (state) {
        case RtcIceConnectionStateType::kNew:
            return stream << "kNew";
        case RtcIceConnectionStateType::kChecking:
            return stream << "kChecking";
        case RtcIceConnectionStateType::kConnected:
            return stream << "kConnected";
        case RtcIceConnectionStateType::kCompleted:
            return stream << "kCompleted";
        case RtcIceConnectionStateType::kFailed:
            return stream << "kFailed";
        case RtcIceConnectionStateType::kDisconnected:
            return stream << "kDisconnected";
        case RtcIceConnectionStateType::kClosed:
            return stream << "kClosed";
    }
    return stream << "[Unknown tavrin::webrtc::RtcIceConnectionStateType=" << static_cast<unsigned>(state) << "]";
}

}  // namespace webrtc
}  // namespace tavrin
