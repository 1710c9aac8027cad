#pragma once

#include "Stun/Parsing/StunAttributeReaderBase.h"
#include "Stun/Parsing/StunAttributeValue.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// A value that is a byte string of any length, 0 included, taken as it is.
template <typename Attribute>
class StunTextAttributeReader : public StunAttributeReaderBase<StunTextAttributeReader<Attribute>> {
public:
    template <typename Value>
    bool Read(const std::shared_ptr<StunAttributeHeader>& /*header*/, const Value& value,
              const StunTransactionId& /*transactionId*/, const StunAttributeSink* attribute) const {
        attribute->Make<Attribute>(StunAttributeValue::ReadText(value));
        return true;
    }
};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
