#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Network/ITimerFactory.h"
#include "Protocol/Stun/Parsing/StunAttributeFactory.h"
#include "Protocol/Stun/Parsing/StunMessageFactory.h"
#include "Protocol/Stun/Parsing/StunMessageWriterFactory.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {

class TurnRefreshHandler;

// Makes the Refresh handler of each TURN transport socket, each with a writer and a generator of its
// own. Read-only after construction: usable from any thread.
class TurnRefreshHandlerFactory {
public:
    TurnRefreshHandlerFactory(const std::shared_ptr<memory::BufferFactory>& bufferFactory,
                              const std::shared_ptr<const parsing::StunMessageFactory>& messageFactory,
                              const std::shared_ptr<const parsing::StunMessageWriterFactory>& writerFactory,
                              const std::shared_ptr<network::ITimerFactory>& timerFactory,
                              const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                              const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory);

    std::shared_ptr<TurnRefreshHandler> CreateTurnRefreshHandler() const;

private:
    const std::shared_ptr<memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const parsing::StunMessageFactory> messageFactory_;
    const std::shared_ptr<const parsing::StunMessageWriterFactory> writerFactory_;
    const std::shared_ptr<network::ITimerFactory> timerFactory_;
    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<const parsing::StunAttributeFactory> attributeFactory_;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
