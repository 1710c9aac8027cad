/*
 * Creates connections through one place that supplies the stored disposable factory, so callers
 * pass only what differs per connection.
 */
#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Network/SenderReceiverSocketAddressPair.h"
#include "Common/Network/SocketId.h"
#include "Protocol/Sdp/IceCredentials.h"
#include "Stun/TurnConnection.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {

// Makes TURN connections. Immutable: any thread.
class TurnConnectionFactory {
public:
    explicit TurnConnectionFactory(const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory)
        : disposableFactory_(disposableFactory) {}

    std::shared_ptr<TurnConnection> CreateTurnConnection(
        const sdp::IceCredentials& credentials, const network::SocketId& socketId,
        const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair) const {
        // Returns a shared_ptr because the connection derives from enable_shared_from_this, which
        // needs such an owner. Each call gives a new object; equal arguments are not recognised as
        // a repeat.
        return std::make_shared<TurnConnection>(credentials, socketId, addressPair, disposableFactory_);
    }

private:
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
