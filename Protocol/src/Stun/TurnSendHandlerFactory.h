/*
 * Declares a factory that holds the parts needed to assemble a TURN send handler and does so on
 * request. The members are const pointers set at construction, so creating a handler changes
 * nothing in the factory itself. The handler type is only forward-declared here; code that uses
 * the returned object has to include its header.
 */
#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Memory/BufferFactory.h"
#include "Protocol/Stun/Parsing/StunAttributeFactory.h"
#include "Protocol/Stun/Parsing/StunMessageFactory.h"
#include "Protocol/Stun/Parsing/StunMessageWriterFactory.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {

class TurnSendHandler;

// Makes the Send handler of each permission, each with a writer and a generator of its own.
class TurnSendHandlerFactory {
public:
    TurnSendHandlerFactory(const std::shared_ptr<memory::BufferFactory>& bufferFactory,
                           const std::shared_ptr<const parsing::StunMessageFactory>& messageFactory,
                           const std::shared_ptr<const parsing::StunMessageWriterFactory>& writerFactory,
                           const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory);

    std::shared_ptr<TurnSendHandler> CreateTurnSendHandler() const;

private:
    const std::shared_ptr<memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const parsing::StunMessageFactory> messageFactory_;
    const std::shared_ptr<const parsing::StunMessageWriterFactory> writerFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    // Not a constructor parameter: the constructor makes this one itself, and all handlers from
    // this factory share it.
    const std::shared_ptr<const parsing::StunAttributeFactory> attributeFactory_;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
