#include "Stun/Parsing/StunUnknownAttributeReader.h"

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {
namespace {

StunAttributeType TypeOf(const std::shared_ptr<StunAttributeHeader>& header) {
    StunAttributeType type = StunAttributeType::kUnknown;
    if (header != nullptr) {
        StunAttributeTypeCast::TryCast(header->attributeType, &type);
    }
    return type;
}

}  // namespace

bool StunUnknownAttributeReader::Read(const std::shared_ptr<StunAttributeHeader>& header,
                                      const memory::OwningBufferIterator& value,
                                      const StunTransactionId& /*transactionId*/,
                                      const StunAttributeSink* attribute) const {
    StunUnknownAttributeContent content(
        value.buffer->Slice(value.iterator.GetPosition(), value.iterator.GetBytesLeft()));
    attribute->Make<StunUnknownAttribute>(std::move(content), TypeOf(header));
    return true;
}

bool StunUnknownAttributeReader::Read(const std::shared_ptr<StunAttributeHeader>& header,
                                      const memory::Buffer2View<const uint8_t*>& value,
                                      const StunTransactionId& /*transactionId*/,
                                      const StunAttributeSink* attribute) const {
    StunUnknownAttributeContent content{memory::Buffer2(value)};
    attribute->Make<StunUnknownAttribute>(std::move(content), TypeOf(header));
    return true;
}

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
