#pragma once

#include "Stun/Parsing/StunAttributeWriterBase.h"
#include "Stun/Parsing/StunXorAddressCodec.h"

#include <cstddef>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// The address of Attribute, XOR-encoded.
template <typename Attribute>
class StunXorAddressAttributeWriter
    : public StunAttributeWriterBase<StunXorAddressAttributeWriter<Attribute>, Attribute> {
public:
    template <typename Destination>
    size_t Write(const Attribute& attribute, const StunTransactionId& transactionId, const Destination& destination,
                 size_t offset) const {
        return StunXorAddressCodec::Write(attribute.GetMappedAddress(), transactionId, destination, offset);
    }
};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
