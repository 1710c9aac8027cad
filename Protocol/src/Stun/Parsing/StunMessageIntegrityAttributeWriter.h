/*
 * Copies a finished HMAC into the message buffer; the value has been computed by then, over the
 * bytes before this attribute.
 */
#pragma once

#include "Protocol/Stun/Parsing/StunMessageIntegrityAttribute.h"
#include "Stun/Parsing/StunAttributeValue.h"
#include "Stun/Parsing/StunAttributeWriterBase.h"

#include <cstddef>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// MESSAGE-INTEGRITY: the 20 bytes as they are.
class StunMessageIntegrityAttributeWriter final
    : public StunAttributeWriterBase<StunMessageIntegrityAttributeWriter, StunMessageIntegrityAttribute> {
public:
    // Returns the bytes written without header or padding, which StunMessageWriter adds itself.
    // The count must equal the attribute's GetSize, or the write is treated as failed.
    template <typename Destination>
    size_t Write(const StunMessageIntegrityAttribute& attribute, const StunTransactionId& /*transactionId*/,
                 const Destination& destination, size_t offset) const {
        const auto& bytes = attribute.GetMessageIntegrity();
        StunAttributeValue::Write(destination, offset, bytes.data(), bytes.size());
        return bytes.size();
    }
};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
