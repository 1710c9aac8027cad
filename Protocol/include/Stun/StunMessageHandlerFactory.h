#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Environment/ITimeProvider.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Threading/ThreadSafeDispatchingDisposableFactory.h"
#include "Protocol/Stun/IStunConnectionManager.h"
#include "Protocol/Stun/ITurnMessageHandler.h"
#include "Protocol/Stun/StunCandidateFactory.h"
#include "Protocol/Stun/StunConnectionCandidateManager.h"
#include "Protocol/Stun/StunConnectionFactory.h"
#include "Protocol/Stun/StunIceHandshakeHandler.h"
#include "Protocol/Stun/StunMessageHandler.h"
#include "Protocol/Stun/StunPasswordManager.h"
#include "Protocol/Stun/StunServerManager.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {

// Makes the handler of one address pair with a fresh set of strategies: known connection, candidate
// pair, STUN server, unknown peer, in that order. The TURN message handler is null on a socket without
// TURN handling.
class StunMessageHandlerFactory {
public:
    StunMessageHandlerFactory(
        const std::shared_ptr<StunIceHandshakeHandler>& handshakeHandler,
        const std::shared_ptr<ITurnMessageHandler>& turnMessageHandler,
        const std::shared_ptr<IStunConnectionManager>& connectionManager,
        const std::shared_ptr<StunConnectionCandidateManager>& candidateManager,
        const std::shared_ptr<StunServerManager>& serverManager,
        const std::shared_ptr<StunPasswordManager>& localPasswordManager,
        const std::shared_ptr<StunPasswordManager>& remotePasswordManager,
        const std::shared_ptr<const StunCandidateFactory>& candidateFactory,
        const std::shared_ptr<const StunConnectionFactory>& connectionFactory,
        const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
        const std::shared_ptr<const threading::ThreadSafeDispatchingDisposableFactory>& dispatchingDisposableFactory,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<logging::Logger>& logger);

    std::shared_ptr<StunMessageHandler> CreateMessageHandler() const;

    const std::shared_ptr<const environment::ITimeProvider>& GetTimeProvider() const { return timeProvider_; }

private:
    const std::shared_ptr<StunIceHandshakeHandler> handshakeHandler_;
    const std::shared_ptr<ITurnMessageHandler> turnMessageHandler_;
    const std::shared_ptr<IStunConnectionManager> connectionManager_;
    const std::shared_ptr<StunConnectionCandidateManager> candidateManager_;
    const std::shared_ptr<StunServerManager> serverManager_;
    const std::shared_ptr<StunPasswordManager> localPasswordManager_;
    const std::shared_ptr<StunPasswordManager> remotePasswordManager_;
    const std::shared_ptr<const StunCandidateFactory> candidateFactory_;
    const std::shared_ptr<const StunConnectionFactory> connectionFactory_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<const threading::ThreadSafeDispatchingDisposableFactory> dispatchingDisposableFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
