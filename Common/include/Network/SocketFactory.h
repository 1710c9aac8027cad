#pragma once

#include "Common/Network/ISocketFactory.h"

#include <memory>

namespace tavrin {
namespace network {

class TcpSocketFactory;
class UdpSocketFactory;

// The factory at the bottom of the chain: makes the real sockets, UDP ones through the UDP socket
// factory and TCP ones through the TCP socket factory.
class SocketFactory : public ISocketFactory {
public:
    // Both factories are needed: a missing one throws (TavrinException).
    SocketFactory(const std::shared_ptr<UdpSocketFactory>& udpSocketFactory,
                  const std::shared_ptr<TcpSocketFactory>& tcpSocketFactory);

    // Never false: a local endpoint that cannot be used throws what the UDP socket factory throws.
    bool TryCreateUdpSocket(const std::shared_ptr<environment::IoService>& ioService,
                            const boost::asio::ip::udp::endpoint& localEndpoint, const UdpSocketOptions& options,
                            std::shared_ptr<ISocket>* socket) const override;
    bool TryCreateTcpSocket(const std::shared_ptr<environment::IoService>& ioService,
                            const boost::asio::ip::tcp::endpoint& remoteEndpoint, const TcpSocketOptions& options,
                            std::shared_ptr<ISocket>* socket) const override;
    void AsyncCreateTcpSocket(const std::shared_ptr<environment::IoService>& ioService,
                              const boost::asio::ip::tcp::endpoint& remoteEndpoint, const TcpSocketOptions& options,
                              TcpCreationHandlerType&& handler) const override;
    void AsyncCreateTcpSocket(const std::shared_ptr<environment::IoService>& ioService, const TcpSocketOptions& options,
                              environment::BoostTcpSocket&& socket, TcpCreationHandlerType&& handler) const override;

private:
    const std::shared_ptr<UdpSocketFactory> udpSocketFactory_;
    const std::shared_ptr<TcpSocketFactory> tcpSocketFactory_;
};

}  // namespace network
}  // namespace tavrin
