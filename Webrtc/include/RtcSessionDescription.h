#pragma once

#include "Protocol/Sdp/Sdp.h"
#include "Webrtc/RtcSdpType.h"

#include <boost/optional.hpp>

#include <memory>

namespace tavrin {
namespace webrtc {

// One offer or answer as a peer connection holds it: its role (unset means none) and the parsed
// description (empty means none).
class RtcSessionDescription {
public:
    boost::optional<RtcSdpType> type;
    std::shared_ptr<protocol::sdp::Sdp> sdp;
};

}  // namespace webrtc
}  // namespace tavrin
