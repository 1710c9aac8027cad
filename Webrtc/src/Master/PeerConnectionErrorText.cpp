#include "PeerConnectionErrorText.h"

#include "Webrtc/PeerConnectionError.h"

#include <sstream>

namespace tavrin {
namespace webrtc {
namespace master {

std::string PeerConnectionErrorText(const std::shared_ptr<PeerConnectionError>& error) {
    if (!error) {
        return "PeerConnectionError[none]";
    }
    std::ostringstream text;
    text << *error;
    return text.str();
}

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
