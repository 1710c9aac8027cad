/*
 * Writes the value part of an ERROR-CODE attribute at a given offset of the destination, with the
 * code split into its hundreds and the rest as the wire format wants it.
 */
#pragma once

#include "Protocol/Stun/Parsing/StunErrorCodeAttribute.h"
#include "Stun/Parsing/StunAttributeValue.h"
#include "Stun/Parsing/StunAttributeWriterBase.h"

#include <cstddef>
#include <cstdint>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// ERROR-CODE: reserved bits as held, class, number, then the reason phrase without a terminating zero.
class StunErrorCodeAttributeWriter final
    : public StunAttributeWriterBase<StunErrorCodeAttributeWriter, StunErrorCodeAttribute> {
public:
    // Returns the number of value bytes written, without padding. Code 401 with the phrase
    // "Unauthorized" puts class 4 at offset + 2, number 1 at offset + 3 and the 12 characters
    // after them, so 16 is returned.
    template <typename Destination>
    size_t Write(const StunErrorCodeAttribute& attribute, const StunTransactionId& /*transactionId*/,
                 const Destination& destination, size_t offset) const {
        StunAttributeValue::WriteInteger<uint16_t>(destination, offset, attribute.GetReserved());
        StunAttributeValue::WriteInteger<uint8_t>(destination, offset + 2, attribute.GetErrorClass());
        StunAttributeValue::WriteInteger<uint8_t>(destination, offset + 3, attribute.GetErrorNumber());
        const std::string& message = attribute.GetErrorMessage();
        StunAttributeValue::Write(destination, offset + StunErrorCodeAttribute::kFixedSize, message.data(),
                                  message.size());
        return StunErrorCodeAttribute::kFixedSize + message.size();
    }
};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
