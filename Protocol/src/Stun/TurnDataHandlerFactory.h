#pragma once

#include "Common/Event/EventHandlerFactory.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {

class TurnDataHandler;

// Makes the Data handler of each TURN transport socket.
class TurnDataHandlerFactory {
public:
    explicit TurnDataHandlerFactory(const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory)
        : eventHandlerFactory_(eventHandlerFactory) {}

    std::shared_ptr<TurnDataHandler> CreateTurnDataHandler() const;

private:
    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
