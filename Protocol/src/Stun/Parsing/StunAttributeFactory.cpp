#include "Protocol/Stun/Parsing/StunAttributeFactory.h"

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

std::shared_ptr<TurnRequestedTransportAttribute> StunAttributeFactory::CreateRequestedTransportAttribute(
    const ProtocolType& protocol) const {
    constexpr system::Uint24_t kRffu(0);
    return std::make_shared<TurnRequestedTransportAttribute>(protocol, kRffu);
}

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
