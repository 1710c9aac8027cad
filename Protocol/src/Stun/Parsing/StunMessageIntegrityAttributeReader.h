/*
 * Turns the raw value of a MESSAGE-INTEGRITY attribute into an attribute object, without judging
 * whether the HMAC is right.
 */
#pragma once

#include "Protocol/Stun/Parsing/StunMessageIntegrityAttribute.h"
#include "Stun/Parsing/StunAttributeReaderBase.h"
#include "Stun/Parsing/StunAttributeValue.h"

#include <array>
#include <cstdint>
#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// MESSAGE-INTEGRITY: exactly 20 bytes, kept as they are; checked by StunMessage::VerifyIntegrity.
class StunMessageIntegrityAttributeReader final : public StunAttributeReaderBase<StunMessageIntegrityAttributeReader> {
public:
    // The length test comes first because the array below is uninitialized and has to be filled
    // completely. With 19 or 21 bytes nothing is made in the sink and the result is false, which
    // makes StunMessageReader refuse the attribute.
    template <typename Value>
    bool Read(const std::shared_ptr<StunAttributeHeader>& /*header*/, const Value& value,
              const StunTransactionId& /*transactionId*/, const StunAttributeSink* attribute) const {
        if (StunAttributeValue::GetLength(value) != StunMessageIntegrityAttribute::kSize) {
            return false;
        }
        std::array<uint8_t, StunMessageIntegrityAttribute::kSize> bytes;
        StunAttributeValue::Read(value, 0, bytes.data(), bytes.size());
        attribute->Make<StunMessageIntegrityAttribute>(bytes);
        return true;
    }
};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
