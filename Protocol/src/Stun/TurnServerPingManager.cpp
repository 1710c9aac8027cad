/*
 * Starts a TURN allocation by moving the work onto the TURN socket's dispatcher. The factory
 * method builds the manager and immediately adds its one server; the queued job then asks the
 * message handler to allocate and stores the registration it gets back.
 */
#include "Stun/TurnServerPingManager.h"

#include "Common/Logging/LogStatement.h"
#include "Stun/TurnMessageHandler.h"
#include "Stun/TurnServer.h"

namespace tavrin {
namespace protocol {
namespace stun {

std::shared_ptr<TurnServerPingManager> TurnServerPingManager::CreateTurnServerPingManager(
    const std::shared_ptr<network::ISocketReaderWriter>& turnSocket, const std::shared_ptr<TurnServer>& turnServer,
    const std::shared_ptr<TurnMessageHandler>& messageHandler,
    const std::shared_ptr<const disposable::DisposableFactory>&, const std::shared_ptr<logging::Logger>& logger) {
    // Two steps, because AddTurnServer calls shared_from_this, which works only once a shared_ptr
    // owns the object.
    auto manager = std::make_shared<TurnServerPingManager>(turnSocket, messageHandler, logger);
    manager->AddTurnServer(turnServer);
    return manager;
}

void TurnServerPingManager::AddTurnServer(const std::shared_ptr<TurnServer>& server) {
    TAVRIN_LOG(logger_, Debug) << "Begin pinging server [" << *server << "] using [" << *socket_ << "]";
    // The job holds a strong reference, so the manager and its disposables_ list still exist when
    // the registration comes back.
    socket_->Dispatch(
        [self = shared_from_this(), server] {
            const auto pair = std::make_shared<network::SenderReceiverSocketAddressPair>(
                server->GetRemoteEndpoint(), self->socket_->GetLocalEndpoint());
            std::unique_ptr<disposable::IDisposable> registration;
            self->turnMessageHandler_->InitiateTurnAllocation(self->socket_, pair, server->GetRemoteIceCredentials(),
                                                              &registration);
            self->disposables_.AddDisposable(std::move(registration));
        },
        "void tavrin::protocol::stun::TurnServerPingManager::AddTurnServer(const std::shared_ptr<TurnServer> &)");
}

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
