/*
 * Prints a packet protocol type as a lower-case word. The enumerator Unknown has the plain text
 * "unknown", while a number outside the enumeration gives a bracketed text with its value, so the
 * two can be told apart in a log.
 */
#include "Webrtc/ProtocolType.h"

namespace tavrin {
namespace webrtc {

std::ostream& operator<<(std::ostream& stream, const ProtocolType& type) {
    switch (type) {
        case ProtocolType::Stun:
            return stream << "stun";
        case ProtocolType::Dtls:
            return stream << "dtls";
        case ProtocolType::Rtp:
            return stream << "rtp";
        case ProtocolType::Rtcp:
            return stream << "rtcp";
        case ProtocolType::Unknown:
            return stream << "unknown";
    }
    return stream << "[Unknown tavrin::webrtc::ProtocolType=" << static_cast<unsigned>(type) << "]";
}

}  // namespace webrtc
}  // namespace tavrin
