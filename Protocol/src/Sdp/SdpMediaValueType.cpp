/*
 * Writes a media type to a stream as a lower-case word, for example "audio" for Audio, or as a
 * bracketed number if no case matches.
 */
#include "Protocol/Sdp/SdpMediaValueType.h"

namespace tavrin {
namespace protocol {
namespace sdp {

std::ostream& operator<<(std::ostream& stream, SdpMediaValueType type) {
    switch (type) {
        case SdpMediaValueType::Audio:
            return stream << "audio";
        case SdpMediaValueType::Video:
            return stream << "video";
        case SdpMediaValueType::Text:
            return stream << "text";
        case SdpMediaValueType::Application:
            return stream << "application";
        case SdpMediaValueType::Message:
            return stream << "message";
        case SdpMediaValueType::Unknown:
            return stream << "unknown";
    }
    // Reached by a value outside the listed enumerators, such as one cast from a number.
    return stream << "[Unknown tavrin::protocol::sdp::SdpMediaValueType=" << static_cast<unsigned>(type) << "]";
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
