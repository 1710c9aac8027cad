/*
 * Makes connection managers for single sockets, with the collection supplied on each call.
 */
#pragma once

#include "Protocol/Stun/StunConnectionManager.h"
#include "Protocol/Utility/IManagerFactory.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {

// The second template argument adds the collection to CreateManager, so managers of several
// sockets can be given the same one.
class StunConnectionManagerFactory final
    : public utility::IManagerFactory<StunConnectionManager, const std::shared_ptr<StunConnectionCollection>&> {
public:
    StunConnectionManagerFactory(const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                                 const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory)
        : eventHandlerFactory_(eventHandlerFactory), disposableFactory_(disposableFactory) {}

    std::shared_ptr<StunConnectionManager> CreateManager(
        const network::SocketId& socketId, const std::shared_ptr<StunConnectionCollection>& collection) const override {
        // The constructor takes the disposable factory before the event handler factory, the
        // reverse of the order used in this class.
        return std::make_shared<StunConnectionManager>(socketId, collection, disposableFactory_, eventHandlerFactory_);
    }

private:
    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
