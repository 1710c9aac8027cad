#pragma once

#include "Protocol/Stun/Parsing/StunUnknownAttribute.h"
#include "Stun/Parsing/StunAttributeValue.h"
#include "Stun/Parsing/StunAttributeWriterBase.h"

#include <cstddef>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// Any attribute without a writer of its own: its raw value back, from whichever form holds it.
class StunUnknownAttributeWriter final
    : public StunAttributeWriterBase<StunUnknownAttributeWriter, StunUnknownAttribute> {
public:
    template <typename Destination>
    size_t Write(const StunUnknownAttribute& attribute, const StunTransactionId& /*transactionId*/,
                 const Destination& destination, size_t offset) const {
        const auto& content = attribute.GetContent();
        return StunAttributeValue::WriteBytes(destination, offset, content.buffer, content.buffer2);
    }
};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
