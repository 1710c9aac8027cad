/*
 * Prints a configuration on one line, with its ICE servers separated by commas. Each server goes
 * through its own stream operator, which masks the credential.
 */
#include "Webrtc/RtcConfiguration.h"

namespace tavrin {
namespace webrtc {

std::ostream& operator<<(std::ostream& stream, const RtcConfiguration& configuration) {
    stream << "RtcConfiguration[iceServers=";
    for (size_t i = 0; i < configuration.iceServers.size(); ++i) {
        stream << (i == 0 ? "" : ", ") << configuration.iceServers[i];
    }
    return stream << ", iceTransports=" << configuration.iceTransports << "]";
}

}  // namespace webrtc
}  // namespace tavrin
