#pragma once

#include "Stun/Parsing/StunAttributeValue.h"
#include "Stun/Parsing/StunAttributeWriterBase.h"

#include <cstddef>
#include <string>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// Writes the bytes of the text that kGetter gives, unchanged.
template <typename Attribute, auto kGetter>
class StunTextAttributeWriter : public StunAttributeWriterBase<StunTextAttributeWriter<Attribute, kGetter>, Attribute> {
public:
    template <typename Destination>
    size_t Write(const Attribute& attribute, const StunTransactionId& /*transactionId*/, const Destination& destination,
                 size_t offset) const {
        const auto& text = (attribute.*kGetter)();
        StunAttributeValue::Write(destination, offset, text.data(), text.size());
        return text.size();
    }
};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
