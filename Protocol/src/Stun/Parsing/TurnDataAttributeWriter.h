#pragma once

#include "Common/Memory/BufferFactory.h"
#include "Protocol/Stun/Parsing/TurnDataAttribute.h"
#include "Stun/Parsing/StunAttributeValue.h"
#include "Stun/Parsing/StunAttributeWriterBase.h"

#include <cstddef>
#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// DATA: the data bytes, copied once into the destination from whichever form holds them.
class TurnDataAttributeWriter final : public StunAttributeWriterBase<TurnDataAttributeWriter, TurnDataAttribute> {
public:
    explicit TurnDataAttributeWriter(const std::shared_ptr<memory::BufferFactory>& bufferFactory)
        : bufferFactory_(bufferFactory) {}

    template <typename Destination>
    size_t Write(const TurnDataAttribute& attribute, const StunTransactionId& /*transactionId*/,
                 const Destination& destination, size_t offset) const {
        const auto& content = attribute.GetContent();
        return StunAttributeValue::WriteBytes(destination, offset, content.buffer, content.buffer2);
    }

private:
    std::shared_ptr<memory::BufferFactory> bufferFactory_;
};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
