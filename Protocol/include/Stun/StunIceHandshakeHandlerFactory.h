#pragma once

#include "Common/Memory/BufferFactory.h"
#include "Protocol/Stun/Parsing/StunMessageWriterFactory.h"
#include "Protocol/Stun/StunIceHandshakeHandler.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {

// One handler per socket, each with its own writer, random generator and "STUN" logger.
class StunIceHandshakeHandlerFactory {
public:
    StunIceHandshakeHandlerFactory(const std::shared_ptr<memory::BufferFactory>& bufferFactory,
                                   const std::shared_ptr<const parsing::StunMessageFactory>& messageFactory,
                                   const std::shared_ptr<const parsing::StunMessageWriterFactory>& messageWriterFactory,
                                   const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
                                   const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory);

    std::shared_ptr<StunIceHandshakeHandler> CreateStunIceHandshakeHandler(
        const std::shared_ptr<logging::Logger>& logger) const;

private:
    const std::shared_ptr<memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const parsing::StunMessageFactory> messageFactory_;
    const std::shared_ptr<const parsing::StunMessageWriterFactory> messageWriterFactory_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<const parsing::StunAttributeFactory> attributeFactory_;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
