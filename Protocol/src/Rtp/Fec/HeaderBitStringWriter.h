#pragma once

#include "Pipeline/Payload.h"
#include "Rtp/Fec/HeaderRecoveryBitStream.h"

#include <cstdint>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {

// The header bit string of a media payload (RFC 5109 section 7.3, with the media data, extension
// included, as the protected payload): V=2, P, X (extension size not 0), CC, M, PT, the low 16 bits
// of the sequence number, the low 32 bits of the RTP time stamp and the media data length.
class HeaderBitStringWriter {
public:
    static void Write(const pipeline::Payload& payload, uint64_t mediaDataSize,
                      uint8_t (&bits)[HeaderRecoveryBitStream::kSize]);
    // bits ^= the payload's bit string.
    static void XorInto(const pipeline::Payload& payload, uint64_t mediaDataSize,
                        uint8_t (&bits)[HeaderRecoveryBitStream::kSize]);
};

}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
