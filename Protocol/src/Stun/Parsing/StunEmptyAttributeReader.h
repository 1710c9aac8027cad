#pragma once

#include "Stun/Parsing/StunAttributeReaderBase.h"
#include "Stun/Parsing/StunAttributeValue.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// A flag attribute: its value must be empty. A non-empty value still makes the attribute, but is
// refused.
template <typename Attribute>
class StunEmptyAttributeReader : public StunAttributeReaderBase<StunEmptyAttributeReader<Attribute>> {
public:
    template <typename Value>
    bool Read(const std::shared_ptr<StunAttributeHeader>& /*header*/, const Value& value,
              const StunTransactionId& /*transactionId*/, const StunAttributeSink* attribute) const {
        attribute->Make<Attribute>();
        return StunAttributeValue::GetLength(value) == 0;
    }
};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
