#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// The type-length header of one attribute (RFC 5389, section 15):
//
//    0                   1                   2                   3
//    0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1
//   +-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+
//   |         Type                  |            Length             |
//   +-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+
//   |                         Value (variable)                ....
//   +-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+
//
// The length is that of the value without the padding that brings the next attribute to a
// multiple of four bytes. The type is kept as on the wire, listed or not.
struct StunAttributeHeader {
    static constexpr size_t kSize = 4;

    StunAttributeHeader(uint16_t attributeType, uint16_t attributeLength)
        : attributeType(attributeType), attributeLength(attributeLength) {}

    // The value length rounded up to the next multiple of four.
    static size_t PaddedLength(size_t length) { return (length + 3) & ~size_t{3}; }

    uint16_t attributeType;
    uint16_t attributeLength;
};

// "StunAttributeHeader[stunAttributeType=kUsername, messageLength=9]"; an unlisted type as "0x" and four
// hexadecimal digits.
std::ostream& operator<<(std::ostream& stream, const StunAttributeHeader& header);

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
