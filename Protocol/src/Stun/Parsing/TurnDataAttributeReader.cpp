#include "Stun/Parsing/TurnDataAttributeReader.h"

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {
bool TurnDataAttributeReader::Read(const std::shared_ptr<StunAttributeHeader>& /*header*/,
                                   const memory::OwningBufferIterator& value,
                                   const StunTransactionId& /*transactionId*/,
                                   const StunAttributeSink* attribute) const {
    TurnDataAttributeContent content(value.buffer->Slice(value.iterator.GetPosition(), value.iterator.GetBytesLeft()));
    attribute->Make<TurnDataAttribute>(std::move(content));
    return true;
}

bool TurnDataAttributeReader::Read(const std::shared_ptr<StunAttributeHeader>& /*header*/,
                                   const memory::Buffer2View<const uint8_t*>& value,
                                   const StunTransactionId& /*transactionId*/,
                                   const StunAttributeSink* attribute) const {
    TurnDataAttributeContent content{memory::Buffer2(value)};
    attribute->Make<TurnDataAttribute>(std::move(content));
    return true;
}

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
