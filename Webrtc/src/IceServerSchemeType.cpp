/*
 * Writes a scheme as it is spelled in an ICE server URL, such as turns, for logs and other
 * streams.
 */
#include "Webrtc/IceServerSchemeType.h"

namespace tavrin {
namespace webrtc {

std::ostream& operator<<(std::ostream& stream, const IceServerSchemeType& scheme) {
    switch (scheme) {
        case IceServerSchemeType::kTurn:
            return stream << "turn";
        case IceServerSchemeType::kTurns:
            return stream << "turns";
        case IceServerSchemeType::kStun:
            return stream << "stun";
        case IceServerSchemeType::kStuns:
            return stream << "stuns";
    }
    // Reached by a value outside the enumeration, which is shown by number.
    return stream << "[Unknown tavrin::webrtc::IceServerSchemeType=" << static_cast<unsigned>(scheme) << "]";
}

}  // namespace webrtc
}  // namespace tavrin
