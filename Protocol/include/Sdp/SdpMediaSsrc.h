#pragma once

#include <cstdint>

namespace tavrin {
namespace protocol {
namespace sdp {

// An RTP synchronisation source identifier as SDP carries it.
using SdpMediaSsrc = uint32_t;

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
