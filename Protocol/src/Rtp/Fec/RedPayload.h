#pragma once

#include <cstdint>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {

// A RED payload of one block, the primary encoding, under the final-block header (RFC 2198 section 3):
//
//    0 1 2 3 4 5 6 7
//   +-+-+-+-+-+-+-+-+
//   |0|   Block PT  |
//   +-+-+-+-+-+-+-+-+
//
// in front of the encoded media, behind the packet's header extension.
struct RedPayload {
    // The RTP payload type that marks a RED packet.
    uint8_t redPacketType = 0;
    // The block header byte as it stands.
    uint8_t encodedMediaPacketType = 0;
};

}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
