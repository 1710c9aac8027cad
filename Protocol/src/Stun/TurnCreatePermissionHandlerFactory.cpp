#include "Stun/TurnCreatePermissionHandlerFactory.h"

#include "Stun/TurnCreatePermissionHandler.h"

namespace tavrin {
namespace protocol {
namespace stun {

TurnCreatePermissionHandlerFactory::TurnCreatePermissionHandlerFactory(
    const std::shared_ptr<memory::BufferFactory>& bufferFactory,
    const std::shared_ptr<const parsing::StunMessageFactory>& messageFactory,
    const std::shared_ptr<const parsing::StunMessageWriterFactory>& writerFactory,
    const std::shared_ptr<network::ITimerFactory>& timerFactory,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory)
    : bufferFactory_(bufferFactory),
      messageFactory_(messageFactory),
      writerFactory_(writerFactory),
      timerFactory_(timerFactory),
      disposableFactory_(disposableFactory),
      attributeFactory_(std::make_shared<const parsing::StunAttributeFactory>()) {}

std::shared_ptr<TurnCreatePermissionHandler> TurnCreatePermissionHandlerFactory::CreateTurnCreatePermissionHandler()
    const {
    return std::make_shared<TurnCreatePermissionHandler>(
        messageFactory_, writerFactory_->CreateStunMessageWriter(), attributeFactory_,
        std::make_shared<parsing::StunRandomNumberGenerator>(), timerFactory_, disposableFactory_);
}

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
