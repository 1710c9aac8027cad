#pragma once

#include "Protocol/Sdp/SdpSendRecvType.h"

namespace tavrin {
namespace webrtc {
namespace master {

// How a joining slave connection takes part: its direction, the same for all its media sections.
struct SlavePeerConnectionConfiguration {
    protocol::sdp::SdpSendRecvType sendRecvType = protocol::sdp::SdpSendRecvType::kInactive;
};

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
