#pragma once

#include "Common/System/Uint24_t.h"
#include "Protocol/Stun/Parsing/TurnRequestedTransportAttribute.h"
#include "Stun/Parsing/StunAttributeValue.h"
#include "Stun/Parsing/StunAttributeWriterBase.h"

#include <cstddef>
#include <cstdint>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// REQUESTED-TRANSPORT: the protocol byte as held (not checked) and RFFU, 3 bytes big-endian.
class TurnRequestedTransportAttributeWriter final
    : public StunAttributeWriterBase<TurnRequestedTransportAttributeWriter, TurnRequestedTransportAttribute> {
public:
    template <typename Destination>
    size_t Write(const TurnRequestedTransportAttribute& attribute, const StunTransactionId& /*transactionId*/,
                 const Destination& destination, size_t offset) const {
        StunAttributeValue::WriteInteger<uint8_t>(destination, offset, static_cast<uint8_t>(attribute.GetProtocol()));
        StunAttributeValue::WriteInteger<system::Uint24_t>(destination, offset + 1, attribute.GetRffu());
        return attribute.GetSize();
    }
};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
