#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Network/IEndpointFactory.h"
#include "Common/Network/ISocketReaderWriter.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {

class TurnDataHandler;
class TurnMessageHandler;
class TurnPermission;
class TurnSendHandler;
class TurnSocketReaderWriter;

// Makes the relayed socket of an announced permission: from the peer's endpoint to the allocation's
// relayed endpoint, both UDP; it follows the message handler's news of the allocation's addresses.
class TurnSocketReaderWriterFactory {
public:
    TurnSocketReaderWriterFactory(const std::shared_ptr<const network::IEndpointFactory>& endpointFactory,
                                  const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory)
        : endpointFactory_(endpointFactory), disposableFactory_(disposableFactory) {}

    // Null (reported) when the permission's allocation has no relayed address.
    std::shared_ptr<TurnSocketReaderWriter> CreateTurnSocketReaderWriter(
        const std::shared_ptr<network::ISocketReaderWriter>& iceSocket,
        const std::shared_ptr<network::ISocketReaderWriter>& turnSocket,
        const std::shared_ptr<TurnPermission>& permission, const std::shared_ptr<TurnSendHandler>& sendHandler,
        const std::shared_ptr<TurnDataHandler>& dataHandler,
        const std::shared_ptr<TurnMessageHandler>& messageHandler) const;

private:
    const std::shared_ptr<const network::IEndpointFactory> endpointFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
