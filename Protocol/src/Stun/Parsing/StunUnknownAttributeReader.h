#pragma once

#include "Protocol/Stun/Parsing/StunUnknownAttribute.h"
#include "Stun/Parsing/StunAttributeReaderBase.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// Any attribute without a reader of its own: the raw value, shared with the received buffer, under
// the header's type when StunAttributeType lists it and kUnknown otherwise. Never fails.
class StunUnknownAttributeReader final : public StunAttributeReaderBase<StunUnknownAttributeReader> {
public:
    bool Read(const std::shared_ptr<StunAttributeHeader>& header, const memory::OwningBufferIterator& value,
              const StunTransactionId& transactionId, const StunAttributeSink* attribute) const;
    bool Read(const std::shared_ptr<StunAttributeHeader>& header, const memory::Buffer2View<const uint8_t*>& value,
              const StunTransactionId& transactionId, const StunAttributeSink* attribute) const;
};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
