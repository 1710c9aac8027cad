#pragma once

#include "Common/Network/ISocket.h"
#include "Common/Network/NetworkForward.h"
#include "Common/Network/UdpSocketOptions.h"

#include <functional>
#include <memory>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/system/error_code.hpp>

namespace tavrin {
namespace environment {
class BoostTcpSocket;
class IoService;
}  // namespace environment

namespace network {

// Makes sockets on an I/O service. The Try operations fill the out-parameter only when they
// return true. Decorating factories call the next factory and wrap what it returns.
class ISocketFactory {
public:
    // The created socket is empty when none was created.
    using TcpCreationHandlerType =
        std::function<void(const boost::system::error_code& error, const std::shared_ptr<ISocket>& socket)>;

    virtual ~ISocketFactory() = default;

    // Port 0 in the local endpoint lets the system choose.
    virtual bool TryCreateUdpSocket(const std::shared_ptr<environment::IoService>& ioService,
                                    const boost::asio::ip::udp::endpoint& localEndpoint,
                                    const UdpSocketOptions& options, std::shared_ptr<ISocket>* socket) const = 0;
    virtual bool TryCreateTcpSocket(const std::shared_ptr<environment::IoService>& ioService,
                                    const boost::asio::ip::tcp::endpoint& remoteEndpoint,
                                    const TcpSocketOptions& options, std::shared_ptr<ISocket>* socket) const = 0;
    virtual void AsyncCreateTcpSocket(const std::shared_ptr<environment::IoService>& ioService,
                                      const boost::asio::ip::tcp::endpoint& remoteEndpoint,
                                      const TcpSocketOptions& options, TcpCreationHandlerType&& handler) const = 0;
    // Turns an already connected native socket (as an acceptor yields it) into a socket.
    virtual void AsyncCreateTcpSocket(const std::shared_ptr<environment::IoService>& ioService,
                                      const TcpSocketOptions& options, environment::BoostTcpSocket&& socket,
                                      TcpCreationHandlerType&& handler) const = 0;
};

}  // namespace network
}  // namespace tavrin
