#pragma once

#include "Common/Generic/IFactory.h"

#include <memory>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace memory {
class BufferFactory;
}  // namespace memory
namespace protocol {
namespace stun {
class ActiveStunConnectionSelectionStrategy;
class StunCandidateFactory;
class StunConnectionCandidateFactory;
class StunConnectionCandidateManagerFactory;
class StunConnectionCollection;
class StunConnectionFactory;
class StunConnectionManagerFactory;
class StunIceHandshakeHandlerFactory;
class StunPasswordManagerFactory;
class StunPingManagerFactory;
class StunRequestMessageTrackerFactory;
class StunServerFactory;
class StunServerManagerFactory;
class TurnClientFactory;
namespace parsing {
class StunAttributeFactory;
class StunAttributeReaderFactory;
class StunAttributeWriterFactory;
class StunBufferedMessageReaderFactory;
class StunHeaderReader;
class StunMessageFactory;
class StunMessageWriterFactory;
}  // namespace parsing
}  // namespace stun
}  // namespace protocol
namespace peer {

class CommonObjectFactory;

// The STUN, ICE and TURN services, one set per SDK context, shared by every peer connection.
class StunObjectFactory {
public:
    using ActiveStunConnectionSelectionStrategyFactory =
        generic::IFactory<protocol::stun::ActiveStunConnectionSelectionStrategy,
                          meta::TypeList<const std::shared_ptr<const protocol::stun::StunConnectionCollection>&,
                                         const std::shared_ptr<logging::Logger>&>>;

    explicit StunObjectFactory(const std::shared_ptr<CommonObjectFactory>& commonObjectFactory);
    StunObjectFactory(const StunObjectFactory&) = delete;
    StunObjectFactory& operator=(const StunObjectFactory&) = delete;

    // Creates the products once, each from those before it.
    void Initialize();

    // A new ping manager factory over the shared connection factory on every call; needs Initialize.
    std::shared_ptr<const protocol::stun::StunPingManagerFactory> CreateStunPingManagerFactory() const;

    const std::shared_ptr<CommonObjectFactory> commonObjectFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<memory::BufferFactory> bufferFactory_;

    std::shared_ptr<protocol::stun::parsing::StunHeaderReader> headerReader_;
    std::shared_ptr<protocol::stun::parsing::StunMessageFactory> messageFactory_;
    std::shared_ptr<protocol::stun::parsing::StunAttributeReaderFactory> attributeReaderFactory_;
    std::shared_ptr<protocol::stun::parsing::StunAttributeFactory> attributeFactory_;
    std::shared_ptr<protocol::stun::parsing::StunAttributeWriterFactory> attributeWriterFactory_;
    std::shared_ptr<protocol::stun::parsing::StunMessageWriterFactory> messageWriterFactory_;
    std::shared_ptr<protocol::stun::parsing::StunBufferedMessageReaderFactory> bufferedMessageReaderFactory_;
    std::shared_ptr<protocol::stun::StunRequestMessageTrackerFactory> requestMessageTrackerFactory_;
    std::shared_ptr<protocol::stun::StunCandidateFactory> candidateFactory_;
    std::shared_ptr<protocol::stun::StunConnectionCandidateFactory> connectionCandidateFactory_;
    std::shared_ptr<protocol::stun::StunConnectionFactory> connectionFactory_;
    std::shared_ptr<protocol::stun::StunServerFactory> serverFactory_;
    std::shared_ptr<protocol::stun::StunIceHandshakeHandlerFactory> iceHandshakeHandlerFactory_;
    std::shared_ptr<protocol::stun::TurnClientFactory> turnClientFactory_;
    std::shared_ptr<protocol::stun::StunConnectionManagerFactory> connectionManagerFactory_;
    std::shared_ptr<protocol::stun::StunConnectionCandidateManagerFactory> connectionCandidateManagerFactory_;
    std::shared_ptr<protocol::stun::StunServerManagerFactory> serverManagerFactory_;
    std::shared_ptr<protocol::stun::StunPasswordManagerFactory> passwordManagerFactory_;
    std::shared_ptr<const ActiveStunConnectionSelectionStrategyFactory> activeStunConnectionSelectionStrategyFactory_;
};

}  // namespace peer
}  // namespace tavrin
