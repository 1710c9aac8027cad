#pragma once

#include "Common/Network/ProtocolType.h"
#include "Webrtc/IceServerSchemeType.h"

#include <string>

namespace tavrin {
namespace webrtc {

// One parsed ICE server URL: the host or address with its optional port is not resolved.
struct RtcIceServerUrl {
    IceServerSchemeType scheme = IceServerSchemeType::kStun;
    std::string socketAddress;
    network::ProtocolType transport = network::ProtocolType::kUdp;
};

}  // namespace webrtc
}  // namespace tavrin
