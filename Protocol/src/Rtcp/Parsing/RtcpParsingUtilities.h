#pragma once

#include "Common/Memory/Buffer2.h"
#include "Common/Memory/Buffer2View.h"

#include <cstddef>
#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// The RTCP length rule (RFC 3550 section 6.4.1: 32-bit words minus one) and small helpers of the
// RTCP readers.
class RtcpParsingUtilities {
public:
    // The length field of a packet of the size; reports a size that is not a multiple of 4 or is
    // below 4 and returns the rounded-down figure (0 for a size below 4).
    static uint16_t CalculateRtcpLengthFieldFromNumBytes(size_t size);
    static uint32_t ReadUInt32(const memory::Buffer2View<const uint8_t*>& view, size_t offset);
    // A buffer sharing the view's storage; empty for an empty view.
    static memory::Buffer2 BufferOf(const memory::Buffer2View<const uint8_t*>& view);
    // Two upper-case hex digits per byte, separated by spaces.
    static void PrintHex(std::ostream& stream, const memory::Buffer2& buffer);
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
