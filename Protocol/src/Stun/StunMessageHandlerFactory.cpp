#include "Protocol/Stun/StunMessageHandlerFactory.h"

#include "Protocol/Stun/StunMessageHandlerCompositeStrategy.h"
#include "Protocol/Stun/StunMessageHandlerWithStunConnectionCandidateStrategy.h"
#include "Protocol/Stun/StunMessageHandlerWithStunConnectionStrategy.h"
#include "Protocol/Stun/StunMessageHandlerWithStunServerStrategy.h"
#include "Protocol/Stun/StunMessageHandlerWithoutCandidateOrConnectionStrategy.h"

namespace tavrin {
namespace protocol {
namespace stun {

StunMessageHandlerFactory::StunMessageHandlerFactory(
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
    const std::shared_ptr<logging::Logger>& logger)
    : handshakeHandler_(handshakeHandler),
      turnMessageHandler_(turnMessageHandler),
      connectionManager_(connectionManager),
      candidateManager_(candidateManager),
      serverManager_(serverManager),
      localPasswordManager_(localPasswordManager),
      remotePasswordManager_(remotePasswordManager),
      candidateFactory_(candidateFactory),
      connectionFactory_(connectionFactory),
      timeProvider_(timeProvider),
      eventHandlerFactory_(eventHandlerFactory),
      dispatchingDisposableFactory_(dispatchingDisposableFactory),
      disposableFactory_(disposableFactory),
      logger_(std::make_shared<logging::Logger>("STUN", logger->GetKey(), logger->IgnoresKeyReduction())) {}

std::shared_ptr<StunMessageHandler> StunMessageHandlerFactory::CreateMessageHandler() const {
    auto composite = std::make_shared<StunMessageHandlerCompositeStrategy>(
        std::initializer_list<std::shared_ptr<IStunMessageHandlerStrategy>>{
            std::make_shared<StunMessageHandlerWithStunConnectionStrategy>(handshakeHandler_, connectionManager_,
                                                                           logger_),
            std::make_shared<StunMessageHandlerWithStunConnectionCandidateStrategy>(
                handshakeHandler_, candidateManager_, connectionManager_, connectionFactory_,
                dispatchingDisposableFactory_, disposableFactory_, logger_),
            std::make_shared<StunMessageHandlerWithStunServerStrategy>(handshakeHandler_, serverManager_),
            std::make_shared<StunMessageHandlerWithoutCandidateOrConnectionStrategy>(
                handshakeHandler_, candidateManager_, connectionManager_, candidateFactory_, connectionFactory_,
                localPasswordManager_, remotePasswordManager_, dispatchingDisposableFactory_, disposableFactory_,
                logger_)});
    return std::make_shared<StunMessageHandler>(handshakeHandler_, composite, turnMessageHandler_, logger_);
}

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
