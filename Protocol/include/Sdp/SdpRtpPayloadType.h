#pragma once

#include <cstdint>

namespace tavrin {
namespace protocol {
namespace sdp {

// An RTP payload type number as SDP carries it: unsigned 32-bit, no range check.
using SdpRtpPayloadType = uint32_t;

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
