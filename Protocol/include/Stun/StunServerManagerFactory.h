/*
 * Fits the construction of StunServerManager to the generic manager factory interface, with the
 * logger as the extra argument of each call. The event and disposable factories are shared by all
 * managers it makes.
 */
#pragma once

#include "Protocol/Stun/StunServerManager.h"
#include "Protocol/Utility/IManagerFactory.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {

// The second template argument is a reference type and has to agree with the logger parameter of
// CreateManager, or the override no longer compiles.
class StunServerManagerFactory final
    : public utility::IManagerFactory<StunServerManager, const std::shared_ptr<logging::Logger>&> {
public:
    StunServerManagerFactory(const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                             const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory)
        : eventHandlerFactory_(eventHandlerFactory), disposableFactory_(disposableFactory) {}

    // The socket id is not used.
    std::shared_ptr<StunServerManager> CreateManager(const network::SocketId&,
                                                     const std::shared_ptr<logging::Logger>& logger) const override {
        // Two calls with the same socket id give two unrelated managers, so the caller must keep
        // the one it got.
        return std::make_shared<StunServerManager>(eventHandlerFactory_, disposableFactory_, logger);
    }

private:
    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
