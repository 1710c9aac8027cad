/*
 * Puts one integer, fetched from an attribute through a getter fixed at compile time, into a
 * message buffer as that attribute's value.
 */
#pragma once

#include "Stun/Parsing/StunAttributeValue.h"
#include "Stun/Parsing/StunAttributeWriterBase.h"

#include <cstddef>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// Writes the integer that kGetter gives, big-endian.
template <typename Attribute, typename Integer, Integer (Attribute::*kGetter)() const>
class StunIntegerAttributeWriter
    : public StunAttributeWriterBase<StunIntegerAttributeWriter<Attribute, Integer, kGetter>, Attribute> {
public:
    // Returns sizeof(Integer), which must equal the attribute's GetSize, or StunMessageWriter
    // gives up on the message. A uint32_t of 0x01020304 is laid down as 01 02 03 04 and gives 4.
    template <typename Destination>
    size_t Write(const Attribute& attribute, const StunTransactionId& /*transactionId*/, const Destination& destination,
                 size_t offset) const {
        StunAttributeValue::WriteInteger<Integer>(destination, offset, (attribute.*kGetter)());
        return sizeof(Integer);
    }
};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
