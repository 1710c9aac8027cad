#pragma once

#include <cstdint>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// The format of a transport-layer feedback packet (RFC 4585 section 6.2): the low 5 bits of its
// first octet, 0 to 31. Formats 1 (generic NACK), 3 (TMMBR) and 30 (the own bit-rate notification)
// have classes of their own; every other is kept as read.
using RtcpTransportLayerFeedbackMessageType = uint8_t;

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
