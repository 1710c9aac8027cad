#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Network/ISocketMessageHandler.h"

#include <memory>
#include <string>

namespace tavrin {
namespace network {
class SharedSocketDecorator;
}  // namespace network
namespace protocol {
namespace stun {
class IStunPasswordManager;
class StunConnectionCandidateManager;
class StunConnectionManager;
class StunServerManager;
}  // namespace stun
}  // namespace protocol

namespace webrtc {

// Demultiplexes the datagrams of one shared UDP port among the peer connections that use it: each
// address pair is routed to the SharedSocketDecorator of the connection it was bound to. A new pair
// is bound only by an authenticated STUN request (its USERNAME names a registered local user name and
// its MESSAGE-INTEGRITY verifies against that user name's password), or by a STUN message from a pair
// that the user name's STUN managers already know (a connection, a candidate or a STUN server).
//
// TryHandleRead runs on the shared socket's read thread, one datagram at a time; the registrations may
// be made and ended on any thread.
class IStunUsernameToSharedSocketDecorator : public network::ISocketMessageHandler {
public:
    ~IStunUsernameToSharedSocketDecorator() override = default;

    // Binds the local user name to the connection's decorator; disposing the result unbinds it (pairs
    // bound already keep reaching the decorator). A user name or decorator registered already, or an
    // empty user name, is refused with a disposable that does nothing.
    virtual std::unique_ptr<disposable::IDisposable> AddSocket(
        const std::string& username, const std::shared_ptr<network::SharedSocketDecorator>& socket) = 0;

    // The STUN managers of the local user name and the socket's local password manager, whose password
    // for the user name authenticates new pairs. Disposing the result removes them and every pair bound
    // through the user name. Duplicates and an empty user name are refused as above.
    virtual std::unique_ptr<disposable::IDisposable> AddStunUsername(
        const std::string& username, const std::shared_ptr<protocol::stun::StunConnectionManager>& connectionManager,
        const std::shared_ptr<protocol::stun::StunConnectionCandidateManager>& candidateManager,
        const std::shared_ptr<protocol::stun::StunServerManager>& serverManager,
        const std::shared_ptr<const protocol::stun::IStunPasswordManager>& localPasswordManager) = 0;
};

}  // namespace webrtc
}  // namespace tavrin
