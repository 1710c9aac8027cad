#pragma once

#include "Stun/Parsing/StunAttributeReaderBase.h"
#include "Stun/Parsing/StunAttributeValue.h"

#include <cstddef>
#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// A value that is one big-endian integer of exactly sizeof(Integer) bytes. A shorter value is refused
// untouched. A longer one is refused too; with kDecodesLongerValue its first bytes are still decoded
// into *attribute, which the caller disregards after the false result.
template <typename Attribute, typename Integer, bool kDecodesLongerValue>
class StunIntegerAttributeReader
    : public StunAttributeReaderBase<StunIntegerAttributeReader<Attribute, Integer, kDecodesLongerValue>> {
public:
    template <typename Value>
    bool Read(const std::shared_ptr<StunAttributeHeader>& /*header*/, const Value& value,
              const StunTransactionId& /*transactionId*/, const StunAttributeSink* attribute) const {
        constexpr size_t kLength = sizeof(Integer);
        const size_t length = StunAttributeValue::GetLength(value);
        if (length < kLength || (!kDecodesLongerValue && length != kLength)) {
            return false;
        }
        attribute->Make<Attribute>(StunAttributeValue::ReadInteger<Integer>(value, 0));
        return length == kLength;
    }
};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
