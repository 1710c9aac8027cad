#pragma once

#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/OwningBufferIterator.h"
#include "Protocol/Stun/Parsing/IStunAttribute.h"
#include "Protocol/Stun/Parsing/StunAttributeHeader.h"
#include "Protocol/Stun/Parsing/StunHeader.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// Turns the value bytes of one attribute into its value object. The value is given either as an
// iterator whose bytes left are the value, or as a view of exactly the value (padding excluded);
// the transaction id is there for the XOR-encoded addresses. Readers are stateless and shared.
class StunMessage;

class IStunAttributeReader {
public:
    virtual ~IStunAttributeReader() = default;

    // True with a new attribute in *attribute; false when the value is malformed (the caller then
    // disregards *attribute).
    virtual bool TryRead(const std::shared_ptr<StunAttributeHeader>& header, const memory::OwningBufferIterator& value,
                         const StunTransactionId& transactionId, std::shared_ptr<IStunAttribute>* attribute) const = 0;
    virtual bool TryRead(const std::shared_ptr<StunAttributeHeader>& header,
                         const memory::Buffer2View<const uint8_t*>& value, const StunTransactionId& transactionId,
                         std::shared_ptr<IStunAttribute>* attribute) const = 0;
    // The same, the attribute made in place in message and appended to it; nothing appended on false.
    virtual bool TryReadInto(const std::shared_ptr<StunAttributeHeader>& header,
                             const memory::Buffer2View<const uint8_t*>& value, const StunTransactionId& transactionId,
                             StunMessage* message) const = 0;
};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
