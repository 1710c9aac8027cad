#include "Common/Network/SocketFactory.h"

#include "Common/Network/ITcpSocket.h"
#include "Common/Network/TcpSocketFactory.h"
#include "Common/Network/UdpSocketFactory.h"
#include "Common/System/Checks.h"
#include "Environment/BoostTcpSocket.h"

#include <optional>
#include <utility>

namespace tavrin {
namespace network {

SocketFactory::SocketFactory(const std::shared_ptr<UdpSocketFactory>& udpSocketFactory,
                             const std::shared_ptr<TcpSocketFactory>& tcpSocketFactory)
    : udpSocketFactory_(udpSocketFactory), tcpSocketFactory_(tcpSocketFactory) {
    // Every operation reaches one of the two: a missing one is a wiring fault, told where it is made.
    TAVRIN_CHECK(udpSocketFactory_ != nullptr, "A SocketFactory was made with no UDP socket factory");
    TAVRIN_CHECK(tcpSocketFactory_ != nullptr, "A SocketFactory was made with no TCP socket factory");
}

bool SocketFactory::TryCreateUdpSocket(const std::shared_ptr<environment::IoService>& ioService,
                                       const boost::asio::ip::udp::endpoint& localEndpoint,
                                       const UdpSocketOptions& options, std::shared_ptr<ISocket>* socket) const {
    *socket = udpSocketFactory_->CreateUdpSocket(ioService, localEndpoint, options, std::nullopt);
    return true;
}

bool SocketFactory::TryCreateTcpSocket(const std::shared_ptr<environment::IoService>& ioService,
                                       const boost::asio::ip::tcp::endpoint& remoteEndpoint,
                                       const TcpSocketOptions& options, std::shared_ptr<ISocket>* socket) const {
    std::shared_ptr<ITcpSocket> tcpSocket;
    if (!tcpSocketFactory_->TryCreateConnectedTcpSocket(ioService, remoteEndpoint, options, &tcpSocket)) {
        return false;
    }
    *socket = tcpSocket;
    return true;
}

void SocketFactory::AsyncCreateTcpSocket(const std::shared_ptr<environment::IoService>& ioService,
                                         const boost::asio::ip::tcp::endpoint& remoteEndpoint,
                                         const TcpSocketOptions& options, TcpCreationHandlerType&& handler) const {
    tcpSocketFactory_->AsyncCreateTcpSocket(ioService, options, remoteEndpoint, std::move(handler));
}

void SocketFactory::AsyncCreateTcpSocket(const std::shared_ptr<environment::IoService>& ioService,
                                         const TcpSocketOptions& options, environment::BoostTcpSocket&& socket,
                                         TcpCreationHandlerType&& handler) const {
    tcpSocketFactory_->AsyncCreateTcpSocket(ioService, options, std::move(socket), std::move(handler));
}

}  // namespace network
}  // namespace tavrin
