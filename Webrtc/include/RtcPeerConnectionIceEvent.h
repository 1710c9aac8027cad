#pragma once

#include "Webrtc/RtcIceCandidate.h"

#include <memory>

namespace tavrin {
namespace webrtc {

struct RTCPeerConnectionIceEventInit {
    std::shared_ptr<RtcIceCandidate> candidate;
};

class RtcPeerConnectionIceEvent {
public:
    explicit RtcPeerConnectionIceEvent(const RTCPeerConnectionIceEventInit& init) : candidate_(init.candidate) {}

    const std::shared_ptr<RtcIceCandidate>& GetCandidate() const { return candidate_; }

private:
    std::shared_ptr<RtcIceCandidate> candidate_;
};

}  // namespace webrtc
}  // namespace tavrin
