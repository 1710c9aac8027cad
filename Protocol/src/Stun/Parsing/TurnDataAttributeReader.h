#pragma once

#include "Protocol/Stun/Parsing/TurnDataAttribute.h"
#include "Stun/Parsing/StunAttributeReaderBase.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// DATA: any length, 0 included, shared with the received buffer. Never fails.
class TurnDataAttributeReader final : public StunAttributeReaderBase<TurnDataAttributeReader> {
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
