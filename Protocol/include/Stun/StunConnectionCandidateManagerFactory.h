/*
 * Makes candidate managers that share the two factories given here but nothing else.
 */
#pragma once

#include "Protocol/Stun/StunConnectionCandidateManager.h"
#include "Protocol/Utility/IManagerFactory.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {

class StunConnectionCandidateManagerFactory final : public utility::IManagerFactory<StunConnectionCandidateManager> {
public:
    StunConnectionCandidateManagerFactory(const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                                          const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory)
        : eventHandlerFactory_(eventHandlerFactory), disposableFactory_(disposableFactory) {}

    // The socket id does not enter the manager.
    std::shared_ptr<StunConnectionCandidateManager> CreateManager(const network::SocketId&) const override {
        // A new manager with an empty table comes back from each call, even for a socket id seen
        // before. Whoever calls this must therefore keep the result as the one manager of its
        // socket, or pairs registered in one would not be found in the other.
        return std::make_shared<StunConnectionCandidateManager>(eventHandlerFactory_, disposableFactory_);
    }

private:
    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
