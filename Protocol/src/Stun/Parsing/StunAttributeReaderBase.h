#pragma once

#include "Protocol/Stun/Parsing/IStunAttributeReader.h"
#include "Stun/Parsing/StunAttributeSink.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// Sends every TryRead to Reader::Read, a template over the form of the value, with a sink for a new shared
// attribute or for one made in the message read, so that each reader states its rules once.
template <typename Reader>
class StunAttributeReaderBase : public IStunAttributeReader {
public:
    bool TryRead(const std::shared_ptr<StunAttributeHeader>& header, const memory::OwningBufferIterator& value,
                 const StunTransactionId& transactionId, std::shared_ptr<IStunAttribute>* attribute) const final {
        const StunAttributeSink sink(attribute);
        return static_cast<const Reader&>(*this).Read(header, value, transactionId, &sink);
    }

    bool TryRead(const std::shared_ptr<StunAttributeHeader>& header, const memory::Buffer2View<const uint8_t*>& value,
                 const StunTransactionId& transactionId, std::shared_ptr<IStunAttribute>* attribute) const final {
        const StunAttributeSink sink(attribute);
        return static_cast<const Reader&>(*this).Read(header, value, transactionId, &sink);
    }

    bool TryReadInto(const std::shared_ptr<StunAttributeHeader>& header,
                     const memory::Buffer2View<const uint8_t*>& value, const StunTransactionId& transactionId,
                     StunMessage* message) const final {
        const StunAttributeSink sink(message);
        return static_cast<const Reader&>(*this).Read(header, value, transactionId, &sink);
    }
};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
