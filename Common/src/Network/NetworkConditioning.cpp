#include "Common/Network/NetworkConditioning.h"

#include "Common/Network/IServer.h"
#include "Network/DispatchingController.h"
#include "Network/InstrumentedSocketDecoratorFactory.h"

#include <stdexcept>

namespace tavrin {
namespace network {
namespace {

// Stops the server when the last of its users lets it go; its loop threads would otherwise run on.
struct StoppingServerHolder {
    explicit StoppingServerHolder(const std::shared_ptr<IServer>& held) : server(held) {}
    ~StoppingServerHolder() { server->Stop(); }

    const std::shared_ptr<IServer> server;
};

}  // namespace

std::shared_ptr<ISocketFactory> NetworkConditioning::CreateInstrumentedSocketFactory(
    const DropStrategies& strategies, const std::shared_ptr<IServer>& conditioningServer,
    const std::shared_ptr<ISocketFactory>& socketFactory,
    const std::shared_ptr<environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
    const std::shared_ptr<const event::SingleRegistrationEventHandlerFactory>& eventHandlerFactory) {
    if (!strategies.incomingUdp || !strategies.outgoingUdp || !strategies.incomingTcp || !strategies.outgoingTcp ||
        !conditioningServer || !socketFactory) {
        throw std::invalid_argument("The network-condition emulation needs four strategies, a server and sockets");
    }
    const auto holder = std::make_shared<StoppingServerHolder>(conditioningServer);
    const std::shared_ptr<IServer> server(holder, conditioningServer.get());
    const auto controller = [&server](const std::shared_ptr<IDispatchingStrategy>& strategy) {
        return std::make_shared<DispatchingController>(server, server, strategy);
    };
    return std::make_shared<InstrumentedSocketDecoratorFactory>(
        controller(strategies.incomingUdp), controller(strategies.outgoingUdp), controller(strategies.incomingTcp),
        controller(strategies.outgoingTcp), socketFactory, timeProvider, disposableFactory, eventHandlerFactory);
}

}  // namespace network
}  // namespace tavrin
