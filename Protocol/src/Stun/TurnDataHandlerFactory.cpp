#include "Stun/TurnDataHandlerFactory.h"

#include "Stun/TurnDataHandler.h"

namespace tavrin {
namespace protocol {
namespace stun {

std::shared_ptr<TurnDataHandler> TurnDataHandlerFactory::CreateTurnDataHandler() const {
    return std::make_shared<TurnDataHandler>(eventHandlerFactory_);
}

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
