/*
 * Prints an ICE component id as a short name; a value outside the enumerators, possible through a
 * cast, is shown as its number so that it stays recognisable in output.
 */
#include "Protocol/Dtls/IDtlsIceConnections.h"

namespace tavrin {
namespace protocol {
namespace dtls {

std::ostream& operator<<(std::ostream& stream, const IceComponentId& componentId) {
    switch (componentId) {
        case IceComponentId::kRtp:
            return stream << "RTP";
        case IceComponentId::kRtcp:
            return stream << "RTCP";
        case IceComponentId::kUnknown:
            return stream << "Unknown";
    }
    return stream << "[Unknown tavrin::protocol::dtls::IceComponentId=" << static_cast<uint32_t>(componentId) << "]";
}

}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
