#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/DisposableList.h"
#include "Common/Logging/Logger.h"
#include "Common/Threading/ThreadSafeDispatchingDisposableFactory.h"
#include "Protocol/Stun/IStunConnectionManager.h"
#include "Protocol/Stun/IStunMessageHandlerStrategy.h"
#include "Protocol/Stun/StunConnectionCandidateManager.h"
#include "Protocol/Stun/StunConnectionFactory.h"
#include "Protocol/Stun/StunIceHandshakeHandler.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {

// The pair is a candidate pair under check: its first authentic message makes it a registered
// connection, which lives as long as this strategy.
class StunMessageHandlerWithStunConnectionCandidateStrategy final : public IStunMessageHandlerStrategy {
public:
    StunMessageHandlerWithStunConnectionCandidateStrategy(
        const std::shared_ptr<StunIceHandshakeHandler>& handshakeHandler,
        const std::shared_ptr<StunConnectionCandidateManager>& candidateManager,
        const std::shared_ptr<IStunConnectionManager>& connectionManager,
        const std::shared_ptr<const StunConnectionFactory>& connectionFactory,
        const std::shared_ptr<const threading::ThreadSafeDispatchingDisposableFactory>& dispatchingDisposableFactory,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<logging::Logger>& logger);
    ~StunMessageHandlerWithStunConnectionCandidateStrategy() override;

    bool TryHandleMessage(const std::shared_ptr<parsing::StunMessage>& message,
                          const std::shared_ptr<network::ISocketReaderWriter>& socket,
                          const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair,
                          bool* handshakeFinishSignalled) override;

private:
    const std::shared_ptr<StunIceHandshakeHandler> handshakeHandler_;
    const std::shared_ptr<StunConnectionCandidateManager> candidateManager_;
    const std::shared_ptr<IStunConnectionManager> connectionManager_;
    const std::shared_ptr<const StunConnectionFactory> connectionFactory_;
    const std::shared_ptr<const threading::ThreadSafeDispatchingDisposableFactory> dispatchingDisposableFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    disposable::DisposableList registrationDisposables_;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
