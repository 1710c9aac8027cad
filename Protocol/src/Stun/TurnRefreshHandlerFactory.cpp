#include "Stun/TurnRefreshHandlerFactory.h"

#include "Stun/TurnRefreshHandler.h"

namespace tavrin {
namespace protocol {
namespace stun {

TurnRefreshHandlerFactory::TurnRefreshHandlerFactory(
    const std::shared_ptr<memory::BufferFactory>& bufferFactory,
    const std::shared_ptr<const parsing::StunMessageFactory>& messageFactory,
    const std::shared_ptr<const parsing::StunMessageWriterFactory>& writerFactory,
    const std::shared_ptr<network::ITimerFactory>& timerFactory,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory)
    : bufferFactory_(bufferFactory),
      messageFactory_(messageFactory),
      writerFactory_(writerFactory),
      timerFactory_(timerFactory),
      eventHandlerFactory_(eventHandlerFactory),
      disposableFactory_(disposableFactory),
      attributeFactory_(std::make_shared<const parsing::StunAttributeFactory>()) {}

std::shared_ptr<TurnRefreshHandler> TurnRefreshHandlerFactory::CreateTurnRefreshHandler() const {
    return std::make_shared<TurnRefreshHandler>(messageFactory_, writerFactory_->CreateStunMessageWriter(),
                                                attributeFactory_,
                                                std::make_shared<parsing::StunRandomNumberGenerator>(), timerFactory_,
                                                eventHandlerFactory_, disposableFactory_);
}

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
