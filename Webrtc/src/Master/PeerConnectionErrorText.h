#pragma once

#include "Webrtc/IRtcPeerConnection.h"

#include <memory>
#include <string>

namespace tavrin {
namespace webrtc {
namespace master {

// The printed form of a connection's error, as error texts carry it.
std::string PeerConnectionErrorText(const std::shared_ptr<PeerConnectionError>& error);

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
