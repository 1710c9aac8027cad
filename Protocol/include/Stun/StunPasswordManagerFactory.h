/*
 * Builds a new password manager for the requested side on each call and hands it the event and
 * disposable factories given at construction. It keeps no record of what it built, so the caller
 * holds the only owning pointer it returns.
 */
#pragma once

#include "Protocol/Stun/StunPasswordManager.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {

class StunPasswordManagerFactory {
public:
    StunPasswordManagerFactory(const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                               const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory)
        : eventHandlerFactory_(eventHandlerFactory), disposableFactory_(disposableFactory) {}

    // StunPasswordManager derives from enable_shared_from_this, so it has to be owned by a
    // shared_ptr from the start, as here.
    std::shared_ptr<StunPasswordManager> CreateStunPasswordManager(StunLocalRemoteType side) const {
        return std::make_shared<StunPasswordManager>(side, eventHandlerFactory_, disposableFactory_);
    }

private:
    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
