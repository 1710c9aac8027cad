#pragma once

#include "Protocol/Stun/Parsing/ProtocolType.h"
#include "Protocol/Stun/Parsing/TurnRequestedTransportAttribute.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// Makes the attributes whose fields callers should not have to choose; stateless and shared.
class StunAttributeFactory {
public:
    // REQUESTED-TRANSPORT for the protocol, RFFU zero.
    std::shared_ptr<TurnRequestedTransportAttribute> CreateRequestedTransportAttribute(
        const ProtocolType& protocol) const;
};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
