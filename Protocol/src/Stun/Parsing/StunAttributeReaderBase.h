#pragma once

#include "Protocol/Stun/Parsing/IStunAttributeReader.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// Sends both TryRead overloads to Reader::Read, a template over the form of the value, so that each
// reader states its rules once.
template <typename Reader>
class StunAttributeReaderBase : public IStunAttributeReader {
public:
    bool TryRead(const std::shared_ptr<StunAttributeHeader>& header, const memory::OwningBufferIterator& value,
                 const StunTransactionId& transactionId, std::shared_ptr<IStunAttribute>* attribute) const final {
        return static_cast<const Reader&>(*this).Read(header, value, transactionId, attribute);
    }

    bool TryRead(const std::shared_ptr<StunAttributeHeader>& header, const memory::Buffer2View<const uint8_t*>& value,
                 const StunTransactionId& transactionId, std::shared_ptr<IStunAttribute>* attribute) const final {
        return static_cast<const Reader&>(*this).Read(header, value, transactionId, attribute);
    }
};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
