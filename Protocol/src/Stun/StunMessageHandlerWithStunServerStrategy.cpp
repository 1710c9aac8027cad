#include "Protocol/Stun/StunMessageHandlerWithStunServerStrategy.h"

#include "Common/System/Checks.h"
#include "Protocol/Stun/Parsing/StunUtilities.h"
#include "Protocol/Stun/Parsing/StunXorMappedAddressAttribute.h"

namespace tavrin {
namespace protocol {
namespace stun {

bool StunMessageHandlerWithStunServerStrategy::TryHandleMessage(
    const std::shared_ptr<parsing::StunMessage>& message, const std::shared_ptr<network::ISocketReaderWriter>& socket,
    const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair, bool* handshakeFinishSignalled) {
    std::shared_ptr<StunServer> server;
    if (!serverManager_->TryGetStunServer(pair, &server)) {
        return false;
    }
    const bool accepted = handshakeHandler_->HandleMessage(message, server, socket);
    if (!accepted || IsNever(server->GetLastIncomingPongTime()) || *handshakeFinishSignalled) {
        return true;
    }
    std::shared_ptr<parsing::IStunAttribute> attribute;
    if (!message->TryGetAttribute(parsing::StunAttributeType::kXorMappedAddress, &attribute)) {
        return true;
    }
    const auto* mapped = dynamic_cast<const parsing::StunXorMappedAddressAttribute*>(attribute.get());
    if (mapped == nullptr) {
        TAVRIN_DEBUG_ASSERT(false, "Attribute needs to be of type StunXorMappedAddressAttribute");
        return true;
    }
    const auto& address = mapped->GetMappedAddress();
    const auto ipAddress = parsing::StunUtilities::ConvertIpAddress(address.family, address.address);
    if (ipAddress == nullptr) {
        return true;
    }
    *handshakeFinishSignalled = true;
    serverManager_->SignalServerAddressDiscovery(pair, ipAddress, network::Port(address.port));
    return true;
}

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
