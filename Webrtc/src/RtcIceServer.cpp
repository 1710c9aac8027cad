/*
 * Prints an ICE server with its addresses and user name.
 */
#include "Webrtc/RtcIceServer.h"

namespace tavrin {
namespace webrtc {

std::ostream& operator<<(std::ostream& stream, const RtcIceServer& server) {
    stream << "RtcIceServer[urls=";
    for (size_t i = 0; i < server.urls.size(); ++i) {
        stream << (i == 0 ? "" : ", ") << server.urls[i];
    }
    stream << ", username=" << (server.username ? *server.username : std::string("N/A"));
    // Shows only whether a credential is set: "***" when it is, "N/A" when not. The secret itself
    // must stay out of this text.
    return stream << ", credential=" << (server.credential ? "***" : "N/A") << "]";
}

}  // namespace webrtc
}  // namespace tavrin
