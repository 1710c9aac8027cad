#pragma once

#include "Common/Logging/Logger.h"
#include "Protocol/Stun/IStunConnectionManager.h"
#include "Protocol/Stun/IStunMessageHandlerStrategy.h"
#include "Protocol/Stun/StunIceHandshakeHandler.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {

// The pair has a registered connection.
class StunMessageHandlerWithStunConnectionStrategy final : public IStunMessageHandlerStrategy {
public:
    StunMessageHandlerWithStunConnectionStrategy(const std::shared_ptr<StunIceHandshakeHandler>& handshakeHandler,
                                                 const std::shared_ptr<IStunConnectionManager>& connectionManager,
                                                 const std::shared_ptr<logging::Logger>& logger)
        : handshakeHandler_(handshakeHandler), connectionManager_(connectionManager), logger_(logger) {}

    bool TryHandleMessage(const std::shared_ptr<parsing::StunMessage>& message,
                          const std::shared_ptr<network::ISocketReaderWriter>& socket,
                          const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair,
                          bool* handshakeFinishSignalled) override;

    // Signals a connection whose check completed both ways, once per pair.
    static void SignalIfComplete(const std::shared_ptr<StunConnection>& connection,
                                 const std::shared_ptr<network::ISocketReaderWriter>& socket,
                                 IStunConnectionManager& connectionManager, logging::Logger& logger, const char* how,
                                 bool* handshakeFinishSignalled);

private:
    const std::shared_ptr<StunIceHandshakeHandler> handshakeHandler_;
    const std::shared_ptr<IStunConnectionManager> connectionManager_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
