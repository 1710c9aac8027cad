#pragma once

#include "Protocol/Stun/Parsing/StunMessageClass.h"
#include "Protocol/Stun/Parsing/StunMessageMethod.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// The 96-bit transaction id of a message, in wire order.
using StunTransactionId = std::array<uint8_t, 12>;

// The header that starts every STUN message (RFC 5389, section 6), integers big-endian:
//
//    0                   1                   2                   3
//    0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1
//   +-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+
//   |0 0|     STUN Message Type     |         Message Length        |
//   +-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+
//   |                         Magic Cookie                          |
//   +-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+
//   |                     Transaction ID (96 bits)                  |
//   +-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+
//
// The message type interleaves method and class bits (M11..M7 C1 M6..M4 C0 M3..M0). Every method
// known here is below 16, so the type is simply class | method. The length counts the bytes after
// the header. The record keeps the values as they were on the wire, a wrong cookie included.
struct StunHeader {
    static constexpr size_t kSize = 20;
    static constexpr uint32_t kMagicCookie = 0x2112A442;
    static constexpr uint16_t kClassMask = 0x0110;
    static constexpr uint16_t kMethodMask = 0xFEEF;

    StunHeader(uint16_t messageType, uint16_t messageLength, uint32_t magicCookie,
               const StunTransactionId& transactionId)
        : messageType(messageType),
          messageLength(messageLength),
          magicCookie(magicCookie),
          transactionId(transactionId) {}

    // class | method; a kUnknown class or method is reported (log only) and still combined.
    static uint16_t GenerateStunMessageType(const StunMessageClass& messageClass,
                                            const StunMessageMethod& messageMethod);
    static StunMessageClass DecodeMessageClass(uint16_t messageType);
    // kUnknown for any type whose bits outside the class bits are not a known method.
    static StunMessageMethod DecodeMessageMethod(uint16_t messageType);

    StunMessageClass GetMessageClass() const { return DecodeMessageClass(messageType); }
    StunMessageMethod GetMessageMethod() const { return DecodeMessageMethod(messageType); }

    uint16_t messageType;
    uint16_t messageLength;
    uint32_t magicCookie;
    StunTransactionId transactionId;
};

// "StunHeader[MessageType=.., MessageClass=.., MessageMethod=.., MessageLength=.., TransactionId=B7 E7 ..]"
std::ostream& operator<<(std::ostream& stream, const StunHeader& header);

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
