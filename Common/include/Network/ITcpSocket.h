#pragma once

#include "Common/Network/ISocket.h"

#include <functional>
#include <memory>

#include <boost/system/error_code.hpp>

namespace tavrin {
namespace network {

// A connected TCP connection, plain or TLS.
class ITcpSocket : public ISocket {
public:
    using HandshakeHandlerType =
        std::function<void(const boost::system::error_code& error, const std::shared_ptr<ITcpSocket>& socket)>;

    ~ITcpSocket() override = default;

    // Blocks until the handshake is done; a plain connection returns the empty code at once.
    virtual boost::system::error_code DoHandshake() = 0;
    // A plain connection calls the handler inside the call; TLS on an I/O thread when done.
    virtual void AsyncDoHandshake(HandshakeHandlerType&& handler) = 0;
};

}  // namespace network
}  // namespace tavrin
