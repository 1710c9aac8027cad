#include "Protocol/Stun/StunIceHandshakeHandlerFactory.h"

namespace tavrin {
namespace protocol {
namespace stun {

StunIceHandshakeHandlerFactory::StunIceHandshakeHandlerFactory(
    const std::shared_ptr<memory::BufferFactory>& bufferFactory,
    const std::shared_ptr<const parsing::StunMessageFactory>& messageFactory,
    const std::shared_ptr<const parsing::StunMessageWriterFactory>& messageWriterFactory,
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory)
    : bufferFactory_(bufferFactory),
      messageFactory_(messageFactory),
      messageWriterFactory_(messageWriterFactory),
      timeProvider_(timeProvider),
      disposableFactory_(disposableFactory),
      attributeFactory_(std::make_shared<parsing::StunAttributeFactory>()) {}

std::shared_ptr<StunIceHandshakeHandler> StunIceHandshakeHandlerFactory::CreateStunIceHandshakeHandler(
    const std::shared_ptr<logging::Logger>& logger) const {
    auto stunLogger = std::make_shared<logging::Logger>("STUN", logger->GetKey(), true);
    return std::make_shared<StunIceHandshakeHandler>(
        messageFactory_, messageWriterFactory_->CreateStunMessageWriter(), attributeFactory_,
        std::make_shared<parsing::StunRandomNumberGenerator>(), timeProvider_, disposableFactory_, stunLogger);
}

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
