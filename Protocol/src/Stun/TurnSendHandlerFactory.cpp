/*
 * Builds TURN send handlers from collaborators handed in once at construction. What the handlers
 * share is stored in the factory, while whatever must not be shared between two handlers is made
 * inside the create call, so handlers made from one factory differ only there.
 */
#include "Stun/TurnSendHandlerFactory.h"

#include "Stun/TurnSendHandler.h"

namespace tavrin {
namespace protocol {
namespace stun {

TurnSendHandlerFactory::TurnSendHandlerFactory(
    const std::shared_ptr<memory::BufferFactory>& bufferFactory,
    const std::shared_ptr<const parsing::StunMessageFactory>& messageFactory,
    const std::shared_ptr<const parsing::StunMessageWriterFactory>& writerFactory,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory)
    : bufferFactory_(bufferFactory),
      messageFactory_(messageFactory),
      writerFactory_(writerFactory),
      disposableFactory_(disposableFactory),
      attributeFactory_(std::make_shared<const parsing::StunAttributeFactory>()) {}

std::shared_ptr<TurnSendHandler> TurnSendHandlerFactory::CreateTurnSendHandler() const {
    // The writer and the random number generator are created per call; the other four arguments
    // are the same objects for every handler.
    return std::make_shared<TurnSendHandler>(messageFactory_, writerFactory_->CreateStunMessageWriter(),
                                             attributeFactory_, std::make_shared<parsing::StunRandomNumberGenerator>(),
                                             bufferFactory_, disposableFactory_);
}

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
