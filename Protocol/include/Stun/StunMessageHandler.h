#pragma once

#include "Common/Logging/Logger.h"
#include "Protocol/Stun/IStunMessageHandlerStrategy.h"
#include "Protocol/Stun/ITurnMessageHandler.h"
#include "Protocol/Stun/StunIceHandshakeHandler.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {

// Sorts the STUN messages of one address pair: ICE binding traffic goes to the strategies; Allocate,
// Refresh, Data and CreatePermission messages go to the socket's TURN message handler, when it has one;
// everything else is logged and dropped.
class StunMessageHandler : public std::enable_shared_from_this<StunMessageHandler> {
public:
    StunMessageHandler(const std::shared_ptr<StunIceHandshakeHandler>& handshakeHandler,
                       const std::shared_ptr<IStunMessageHandlerStrategy>& strategy,
                       const std::shared_ptr<ITurnMessageHandler>& turnMessageHandler,
                       const std::shared_ptr<logging::Logger>& logger)
        : handshakeHandler_(handshakeHandler),
          strategy_(strategy),
          turnMessageHandler_(turnMessageHandler),
          logger_(logger) {}

    // True when a strategy or the TURN message handler took the message.
    bool HandleMessage(const std::shared_ptr<parsing::StunMessage>& message,
                       const std::shared_ptr<network::ISocketReaderWriter>& socket,
                       const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair);

    bool IsHandshakeFinishSignalled() const { return handshakeFinishSignalled_; }

private:
    const std::shared_ptr<StunIceHandshakeHandler> handshakeHandler_;
    const std::shared_ptr<IStunMessageHandlerStrategy> strategy_;
    // Null when the socket has no TURN handling.
    const std::shared_ptr<ITurnMessageHandler> turnMessageHandler_;
    const std::shared_ptr<logging::Logger> logger_;
    bool handshakeFinishSignalled_ = false;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
