#pragma once

#include "Common/System/InputDropCounter.h"
#include "Common/System/Uint24_t.h"
#include "Protocol/Stun/Parsing/TurnRequestedTransportAttribute.h"
#include "Stun/Parsing/StunAttributeReaderBase.h"
#include "Stun/Parsing/StunAttributeValue.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// REQUESTED-TRANSPORT: exactly 4 bytes whose protocol is UDP (17); another protocol is reported (log
// only) and refused. RFFU is kept as read.
class TurnRequestedTransportAttributeReader final
    : public StunAttributeReaderBase<TurnRequestedTransportAttributeReader> {
public:
    static constexpr size_t kLength = 4;

    template <typename Value>
    bool Read(const std::shared_ptr<StunAttributeHeader>& /*header*/, const Value& value,
              const StunTransactionId& /*transactionId*/, const StunAttributeSink* attribute) const {
        const size_t length = StunAttributeValue::GetLength(value);
        if (length < kLength) {
            return false;
        }
        const auto protocolNumber = StunAttributeValue::ReadInteger<uint8_t>(value, 0);
        ProtocolType protocol;
        if (!ProtocolTypeCast::TryCast(protocolNumber, &protocol)) {
            TAVRIN_DROP_DETAIL() << "Unable to convert protocol [" << static_cast<unsigned>(protocolNumber)
                                 << "] to ProtocolType";
            return false;
        }
        const auto rffu = StunAttributeValue::ReadInteger<system::Uint24_t>(value, 1);
        attribute->Make<TurnRequestedTransportAttribute>(protocol, rffu);
        return length == kLength;
    }
};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
