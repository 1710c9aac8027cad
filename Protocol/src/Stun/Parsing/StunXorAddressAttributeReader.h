#pragma once

#include "Stun/Parsing/StunAttributeReaderBase.h"
#include "Stun/Parsing/StunXorAddressCodec.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// An XOR-encoded address, decoded into Attribute.
template <typename Attribute>
class StunXorAddressAttributeReader : public StunAttributeReaderBase<StunXorAddressAttributeReader<Attribute>> {
public:
    template <typename Value>
    bool Read(const std::shared_ptr<StunAttributeHeader>& /*header*/, const Value& value,
              const StunTransactionId& transactionId, const StunAttributeSink* attribute) const {
        StunMappedAddress address;
        if (!StunXorAddressCodec::TryRead(value, transactionId, &address)) {
            return false;
        }
        attribute->Make<Attribute>(address);
        return true;
    }
};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
