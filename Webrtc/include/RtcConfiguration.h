#pragma once

#include "Webrtc/RtcIceServer.h"
#include "Webrtc/RtcIceTransportsType.h"

#include <ostream>
#include <vector>

namespace tavrin {
namespace webrtc {

// The servers and the transport policy of one peer connection; shared read-only.
class RtcConfiguration {
public:
    RtcConfiguration() = default;
    RtcConfiguration(std::vector<RtcIceServer> iceServers, RtcIceTransportsType iceTransports)
        : iceServers(std::move(iceServers)), iceTransports(iceTransports) {}

    std::vector<RtcIceServer> iceServers;
    RtcIceTransportsType iceTransports = RtcIceTransportsType::kAll;
};

// "RtcConfiguration[iceServers=..., iceTransports=all]"
std::ostream& operator<<(std::ostream& stream, const RtcConfiguration& configuration);

}  // namespace webrtc
}  // namespace tavrin
