#include "Protocol/Stun/StunMessageHandlerWithStunConnectionStrategy.h"

#include "Common/Logging/LogStatement.h"

namespace tavrin {
namespace protocol {
namespace stun {

bool StunMessageHandlerWithStunConnectionStrategy::TryHandleMessage(
    const std::shared_ptr<parsing::StunMessage>& message, const std::shared_ptr<network::ISocketReaderWriter>& socket,
    const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair, bool* handshakeFinishSignalled) {
    std::shared_ptr<StunConnection> connection;
    if (!connectionManager_->TryGetStunConnection(pair, &connection)) {
        return false;
    }
    handshakeHandler_->HandleMessage(message, connection, socket);
    SignalIfComplete(connection, socket, *connectionManager_, *logger_, "with known connection",
                     handshakeFinishSignalled);
    return true;
}

void StunMessageHandlerWithStunConnectionStrategy::SignalIfComplete(
    const std::shared_ptr<StunConnection>& connection, const std::shared_ptr<network::ISocketReaderWriter>& socket,
    IStunConnectionManager& connectionManager, logging::Logger& logger, const char* how,
    bool* handshakeFinishSignalled) {
    if (*handshakeFinishSignalled || !connection->HasValidRequestResponse() || !connection->IsReadable() ||
        !connection->IsWriteable()) {
        return;
    }
    TAVRIN_LOG(&logger, Info) << "Stun handshake complete (" << how << ") for [" << *connection << "] and [" << *socket
                              << "]";
    *handshakeFinishSignalled = true;
    connectionManager.SignalHandshakeFinish(connection, socket);
}

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
