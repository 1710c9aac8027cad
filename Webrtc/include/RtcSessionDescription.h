#pragma once

#include "Protocol/Sdp/Sdp.h"

#include <memory>

namespace tavrin {
namespace webrtc {

// One offer or answer as a peer connection holds it: the parsed description (empty means none).
class RtcSessionDescription {
public:
    std::shared_ptr<protocol::sdp::Sdp> sdp;
};

}  // namespace webrtc
}  // namespace tavrin
