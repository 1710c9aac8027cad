#pragma once

#include <cstddef>
#include <cstdint>

namespace tavrin {
namespace testbackend {

// Whether an Opus packet carries in-band FEC (SILK's low-bit-rate redundancy) for the packet before it:
// the LBRR flag of its first SILK frame, read from the packet's TOC byte and framing (RFC 6716, 3.1-3.2,
// 4.2.3). CELT-only packets never carry it; nor does an empty, short or malformed packet.
class OpusInBandFec final {
public:
    static bool Carries(const uint8_t* packet, size_t size);
};

}  // namespace testbackend
}  // namespace tavrin
