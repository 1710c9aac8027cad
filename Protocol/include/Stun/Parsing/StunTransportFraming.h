#pragma once

#include <ostream>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// How received bytes are cut into STUN messages.
enum class StunTransportFraming {
    // Each chunk is one datagram and stands alone: a message never continues into the next datagram,
    // so a length field, spoofed or not, cannot join datagrams together (RFC 5389, section 7.2.1).
    kDatagram,
    // The chunks are pieces of one byte stream: a message may span chunks and a chunk may hold several.
    kStream,
};

std::ostream& operator<<(std::ostream& stream, const StunTransportFraming& framing);

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
