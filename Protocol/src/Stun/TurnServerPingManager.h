/*
 * Declares the object that ties a TURN allocation to its own lifetime. The create method is the
 * way in: it constructs the manager and starts the allocation in one go, whereas the constructor
 * alone sends nothing.
 */
#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/DisposableList.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/ISocketReaderWriter.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {

class TurnMessageHandler;
class TurnServer;

// Starts the allocation with one TURN server, on the TURN transport socket's dispatcher, once; keeps
// its registration until it is destroyed (which deallocates).
class TurnServerPingManager : public std::enable_shared_from_this<TurnServerPingManager> {
public:
    static std::shared_ptr<TurnServerPingManager> CreateTurnServerPingManager(
        const std::shared_ptr<network::ISocketReaderWriter>& turnSocket, const std::shared_ptr<TurnServer>& turnServer,
        const std::shared_ptr<TurnMessageHandler>& messageHandler,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<logging::Logger>& logger);

    TurnServerPingManager(const std::shared_ptr<network::ISocketReaderWriter>& socket,
                          const std::shared_ptr<TurnMessageHandler>& messageHandler,
                          const std::shared_ptr<logging::Logger>& logger)
        : socket_(socket), turnMessageHandler_(messageHandler), logger_(logger) {}

    // The object must already be owned by a shared_ptr. Returning does not mean that the
    // allocation was made, as the work is dispatched to the socket.
    void AddTurnServer(const std::shared_ptr<TurnServer>& server);

private:
    const std::shared_ptr<network::ISocketReaderWriter> socket_;
    const std::shared_ptr<TurnMessageHandler> turnMessageHandler_;
    const std::shared_ptr<logging::Logger> logger_;
    // Declared last and therefore destroyed first, while the socket, message handler and logger
    // are still held by this object.
    disposable::DisposableList disposables_;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
