/*
 * Prints the ICE transport policy as a lower-case word: none, relay or all. A number outside the
 * enumeration falls past the switch and is printed in brackets with its value.
 */
#include "Webrtc/RtcIceTransportsType.h"

namespace tavrin {
namespace webrtc {

std::ostream& operator<<(std::ostream& stream, const RtcIceTransportsType& type) {
    switch (type) {
        case RtcIceTransportsType::kNone:
            return stream << "none";
        case RtcIceTransportsType::kRelay:
            return stream << "relay";
        case RtcIceTransportsType::kAll:
            return stream << "all";
    }
    return stream << "[Unknown tavrin::webrtc::RtcIceTransportsType=" << static_cast<unsigned>(type) << "]";
}

}  // namespace webrtc
}  // namespace tavrin
