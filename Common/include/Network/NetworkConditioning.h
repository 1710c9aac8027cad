#pragma once

#include "Common/Network/IInstrumentedSocketOptionsToDropStrategies.h"

#include <memory>

namespace tavrin {
namespace disposable {
class DisposableFactory;
}  // namespace disposable
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace event {
class SingleRegistrationEventHandlerFactory;
}  // namespace event

namespace network {
class ISocketFactory;
class IServer;

// Makes the network-condition emulation, whose classes are private to this module, for the object
// factory that wires it.
class NetworkConditioning {
public:
    // A socket factory whose sockets pass what they send and receive through one dispatching controller
    // per strategy, each timing and dispatching on the conditioning server. The server, started by the
    // caller, is stopped once the last controller is gone (the factory and every socket it made).
    static std::shared_ptr<ISocketFactory> CreateInstrumentedSocketFactory(
        const DropStrategies& strategies, const std::shared_ptr<IServer>& conditioningServer,
        const std::shared_ptr<ISocketFactory>& socketFactory,
        const std::shared_ptr<environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<const event::SingleRegistrationEventHandlerFactory>& eventHandlerFactory);
};

}  // namespace network
}  // namespace tavrin
