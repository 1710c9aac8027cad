#pragma once

#include "Stun/Parsing/StunAttributeWriterBase.h"

#include <cstddef>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// A flag attribute has no value: nothing to write.
template <typename Attribute>
class StunEmptyAttributeWriter : public StunAttributeWriterBase<StunEmptyAttributeWriter<Attribute>, Attribute> {
public:
    template <typename Destination>
    size_t Write(const Attribute& /*attribute*/, const StunTransactionId& /*transactionId*/,
                 const Destination& /*destination*/, size_t /*offset*/) const {
        return 0;
    }
};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
