#pragma once

#include "Common/Memory/Buffer2View.h"

#include <cstddef>
#include <cstdint>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

// The 16-bit big-endian length that frames each RTP or RTCP packet on a connection-oriented transport
// (RFC 4571 section 2).
class ConnectionOrientedFrameHeaderReader {
public:
    static constexpr size_t kLength = 2;

    // False when the view holds fewer than 2 bytes.
    bool TryRead(const memory::Buffer2View<const uint8_t*>& view, uint16_t* length) const;
};

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
