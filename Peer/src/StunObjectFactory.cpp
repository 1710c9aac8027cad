#include "Peer/StunObjectFactory.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Environment/ITimeProvider.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Network/EndpointFactory.h"
#include "Common/Network/IpAddressFactory.h"
#include "Common/Statistics/PointFactory.h"
#include "Common/Threading/FutureFactory.h"
#include "Peer/CommonObjectFactory.h"
#include "Protocol/Stun/ActiveStunConnectionSelectionStrategy.h"
#include "Protocol/Stun/Parsing/StunAttributeFactory.h"
#include "Protocol/Stun/Parsing/StunAttributeReaderFactory.h"
#include "Protocol/Stun/Parsing/StunAttributeWriterFactory.h"
#include "Protocol/Stun/Parsing/StunBufferedMessageReaderFactory.h"
#include "Protocol/Stun/Parsing/StunHeaderReader.h"
#include "Protocol/Stun/Parsing/StunMessageFactory.h"
#include "Protocol/Stun/Parsing/StunMessageReaderFactory.h"
#include "Protocol/Stun/Parsing/StunMessageWriterFactory.h"
#include "Protocol/Stun/Parsing/StunUtilities.h"
#include "Protocol/Stun/StunCandidateFactory.h"
#include "Protocol/Stun/StunConnectionCandidateFactory.h"
#include "Protocol/Stun/StunConnectionCandidateManagerFactory.h"
#include "Protocol/Stun/StunConnectionFactory.h"
#include "Protocol/Stun/StunConnectionManagerFactory.h"
#include "Protocol/Stun/StunConnectionPriorityCalculator.h"
#include "Protocol/Stun/StunIceHandshakeHandlerFactory.h"
#include "Protocol/Stun/StunPasswordManagerFactory.h"
#include "Protocol/Stun/StunPingManagerFactory.h"
#include "Protocol/Stun/StunRequestMessageTrackerFactory.h"
#include "Protocol/Stun/StunServerFactory.h"
#include "Protocol/Stun/StunServerManagerFactory.h"
#include "Protocol/Stun/TurnClientFactory.h"

namespace tavrin {
namespace peer {
namespace {

// The strategy that picks each connection's active candidate pair, new for every connection.
class SelectionStrategyFactory final : public StunObjectFactory::ActiveStunConnectionSelectionStrategyFactory {
public:
    explicit SelectionStrategyFactory(std::shared_ptr<const environment::ITimeProvider> timeProvider)
        : timeProvider_(std::move(timeProvider)) {}

    std::shared_ptr<protocol::stun::ActiveStunConnectionSelectionStrategy> Create(
        const std::shared_ptr<const protocol::stun::StunConnectionCollection>& connections,
        const std::shared_ptr<logging::Logger>& logger) const override {
        return std::make_shared<protocol::stun::ActiveStunConnectionSelectionStrategy>(
            timeProvider_, std::make_shared<protocol::stun::StunConnectionPriorityCalculator>(logger),
            std::const_pointer_cast<protocol::stun::StunConnectionCollection>(connections), logger);
    }

private:
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
};

}  // namespace

StunObjectFactory::StunObjectFactory(const std::shared_ptr<CommonObjectFactory>& commonObjectFactory)
    : commonObjectFactory_(commonObjectFactory),
      logger_(commonObjectFactory->logger_),
      bufferFactory_(std::const_pointer_cast<memory::BufferFactory>(commonObjectFactory->bufferFactory_)) {}

void StunObjectFactory::Initialize() {
    const CommonObjectFactory& common = *commonObjectFactory_;
    // The attribute readers resolve addresses through this process-wide factory.
    if (protocol::stun::parsing::StunUtilities::ipAddressFactory_ == nullptr) {
        protocol::stun::parsing::StunUtilities::ipAddressFactory_ = common.ipAddressFactory_;
    }

    headerReader_ = std::make_shared<protocol::stun::parsing::StunHeaderReader>();
    messageFactory_ = std::make_shared<protocol::stun::parsing::StunMessageFactory>();
    attributeReaderFactory_ = std::make_shared<protocol::stun::parsing::StunAttributeReaderFactory>();
    attributeFactory_ = std::make_shared<protocol::stun::parsing::StunAttributeFactory>();
    attributeWriterFactory_ = std::make_shared<protocol::stun::parsing::StunAttributeWriterFactory>(bufferFactory_);
    messageWriterFactory_ = std::make_shared<protocol::stun::parsing::StunMessageWriterFactory>(
        bufferFactory_, attributeFactory_, attributeWriterFactory_);
    bufferedMessageReaderFactory_ = std::make_shared<protocol::stun::parsing::StunBufferedMessageReaderFactory>(
        headerReader_,
        std::make_shared<protocol::stun::parsing::StunMessageReaderFactory>(headerReader_, messageFactory_,
                                                                            attributeReaderFactory_),
        bufferFactory_, protocol::stun::parsing::StunTransportFraming::kDatagram);

    requestMessageTrackerFactory_ = std::make_shared<protocol::stun::StunRequestMessageTrackerFactory>();
    candidateFactory_ = std::make_shared<protocol::stun::StunCandidateFactory>();
    connectionCandidateFactory_ = std::make_shared<protocol::stun::StunConnectionCandidateFactory>(
        common.timeProvider_, requestMessageTrackerFactory_);
    connectionFactory_ = std::make_shared<protocol::stun::StunConnectionFactory>(
        common.timeProvider_, requestMessageTrackerFactory_, common.eventHandlerFactory_);
    serverFactory_ =
        std::make_shared<protocol::stun::StunServerFactory>(common.timeProvider_, requestMessageTrackerFactory_);
    iceHandshakeHandlerFactory_ = std::make_shared<protocol::stun::StunIceHandshakeHandlerFactory>(
        bufferFactory_, messageFactory_, messageWriterFactory_, common.timeProvider_, common.disposableFactory_);
    turnClientFactory_ = std::make_shared<protocol::stun::TurnClientFactory>(
        bufferFactory_, messageFactory_, messageWriterFactory_, common.eventHandlerFactory_, common.disposableFactory_,
        common.futureFactory_, common.endpointFactory_, logger_);

    connectionManagerFactory_ = std::make_shared<protocol::stun::StunConnectionManagerFactory>(
        common.eventHandlerFactory_, common.disposableFactory_);
    connectionCandidateManagerFactory_ = std::make_shared<protocol::stun::StunConnectionCandidateManagerFactory>(
        common.eventHandlerFactory_, common.disposableFactory_);
    serverManagerFactory_ = std::make_shared<protocol::stun::StunServerManagerFactory>(common.eventHandlerFactory_,
                                                                                       common.disposableFactory_);
    passwordManagerFactory_ = std::make_shared<protocol::stun::StunPasswordManagerFactory>(common.eventHandlerFactory_,
                                                                                           common.disposableFactory_);
    activeStunConnectionSelectionStrategyFactory_ = std::make_shared<SelectionStrategyFactory>(common.timeProvider_);
}

std::shared_ptr<const protocol::stun::StunPingManagerFactory> StunObjectFactory::CreateStunPingManagerFactory() const {
    return std::make_shared<protocol::stun::StunPingManagerFactory>(
        connectionFactory_, commonObjectFactory_->timeProvider_, commonObjectFactory_->pointFactory_,
        commonObjectFactory_->disposableFactory_);
}

}  // namespace peer
}  // namespace tavrin
