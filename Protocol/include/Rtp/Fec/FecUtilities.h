#pragma once

#include "Common/Memory/Buffer2.h"
#include "Pipeline/Payload.h"
#include "Protocol/Sdp/SdpRtpPayloadType.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {

// Where FEC bytes sit in a pipeline payload. The media data hold the RTP header extension (E bytes)
// and then the RTP payload; an FEC payload's RTP payload is one RED block (RFC 2198, final-block
// header) of the ulpfec payload type:
//
//   | extension (E) | F=0, block PT (1) | FEC header (10) | level-0 header (4/8) | level-0 payload |
class FecUtilities {
public:
    // RTP payload type = RED and the block header byte at HeaderSize + E = ulpfec (so a set F bit
    // never matches). Reads either representation of the media data; callers check for RTP first.
    static bool IsFecPacket(const pipeline::Payload& payload, const sdp::SdpRtpPayloadType& redPayloadType,
                            const sdp::SdpRtpPayloadType& fecPayloadType);

    // The FEC packet proper (everything behind the RED block header), sharing the payload's bytes.
    // False, with a log-only check, when the media data end at or before the block header.
    static bool TryGetFecPayloadBuffer(const pipeline::Payload& payload, memory::Buffer2* fecPacket);

    // The 64-bit sequence number whose low 16 bits are `base`, at or before `fecSequenceNumber`'s cycle.
    static uint64_t WidenSequenceNumberBase(uint64_t fecSequenceNumber, uint16_t base);
};

}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
