#pragma once

#include "Protocol/Stun/IStunMessageHandlerStrategy.h"
#include "Protocol/Stun/StunIceHandshakeHandler.h"
#include "Protocol/Stun/StunServerManager.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {

// The pair is a configured STUN server: its first accepted answer gives the mapped address.
class StunMessageHandlerWithStunServerStrategy final : public IStunMessageHandlerStrategy {
public:
    StunMessageHandlerWithStunServerStrategy(const std::shared_ptr<StunIceHandshakeHandler>& handshakeHandler,
                                             const std::shared_ptr<StunServerManager>& serverManager)
        : handshakeHandler_(handshakeHandler), serverManager_(serverManager) {}

    bool TryHandleMessage(const std::shared_ptr<parsing::StunMessage>& message,
                          const std::shared_ptr<network::ISocketReaderWriter>& socket,
                          const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair,
                          bool* handshakeFinishSignalled) override;

private:
    const std::shared_ptr<StunIceHandshakeHandler> handshakeHandler_;
    const std::shared_ptr<StunServerManager> serverManager_;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
