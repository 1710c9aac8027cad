#include "PeerConnectionErrorText.h"

#include <sstream>

// The error type comes with the peer connection; until it is in the tree the text names the type.
#if __has_include("Webrtc/PeerConnectionError.h")
#include "Webrtc/PeerConnectionError.h"
#define TAVRIN_HAS_PEER_CONNECTION_ERROR 1
#endif

namespace tavrin {
namespace webrtc {
namespace master {

std::string PeerConnectionErrorText(const std::shared_ptr<PeerConnectionError>& error) {
    if (!error) {
        return "PeerConnectionError[none]";
    }
#ifdef TAVRIN_HAS_PEER_CONNECTION_ERROR
    std::ostringstream text;
    text << *error;
    return text.str();
#else
    return "PeerConnectionError";
#endif
}

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
