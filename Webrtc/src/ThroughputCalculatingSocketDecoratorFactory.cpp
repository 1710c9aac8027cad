/*
 * Wraps another socket factory so that sockets of chosen protocols come out inside a
 * throughput-calculating decorator, while the others pass through unchanged. The synchronous and
 * asynchronous creation paths leave the opening to the inner factory and then run its result
 * through Decorate, the one place where the protocol set is consulted. On the asynchronous paths
 * the caller's handler is wrapped, so the decoration happens when the inner factory reports
 * completion.
 */
#include "Webrtc/ThroughputCalculatingSocketDecoratorFactory.h"

#include "ThroughputCalculatingSocketDecorator.h"

#include <utility>

namespace tavrin {
namespace webrtc {

ThroughputCalculatingSocketDecoratorFactory::ThroughputCalculatingSocketDecoratorFactory(
    const std::string& name, const std::set<network::ProtocolType>& protocols,
    const std::shared_ptr<environment::ITimeProvider>& timeProvider, const std::shared_ptr<logging::Logger>& logger,
    const std::shared_ptr<const network::ISocketFactory>& innerFactory,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory)
    : name_(name),
      protocols_(protocols),
      timeProvider_(timeProvider),
      logger_(logger),
      innerFactory_(innerFactory),
      eventHandlerFactory_(eventHandlerFactory) {}

std::shared_ptr<network::ISocket> ThroughputCalculatingSocketDecoratorFactory::Decorate(
    network::ProtocolType protocol, const std::shared_ptr<network::ISocket>& socket) const {
    // A null socket stays null, so a failed asynchronous creation reaches its handler as null and
    // not as a decorator around nothing. With only kUdp in protocols_, a kTcp socket comes back as
    // the very same pointer.
    if (socket == nullptr || protocols_.count(protocol) == 0) {
        return socket;
    }
    return ThroughputCalculatingSocketDecorator::CreateThroughputCalculatingSocketDecorator(
        socket, timeProvider_, name_, eventHandlerFactory_, logger_);
}

bool ThroughputCalculatingSocketDecoratorFactory::TryCreateUdpSocket(
    const std::shared_ptr<environment::IoService>& ioService, const boost::asio::ip::udp::endpoint& localEndpoint,
    const network::UdpSocketOptions& options, std::shared_ptr<network::ISocket>* socket) const {
    std::shared_ptr<network::ISocket> created;
    // The socket lands in a local first, so on failure the caller's *socket keeps its former
    // value.
    if (!innerFactory_->TryCreateUdpSocket(ioService, localEndpoint, options, &created)) {
        return false;
    }
    *socket = Decorate(network::ProtocolType::kUdp, created);
    return true;
}

bool ThroughputCalculatingSocketDecoratorFactory::TryCreateTcpSocket(
    const std::shared_ptr<environment::IoService>& ioService, const boost::asio::ip::tcp::endpoint& remoteEndpoint,
    const network::TcpSocketOptions& options, std::shared_ptr<network::ISocket>* socket) const {
    std::shared_ptr<network::ISocket> created;
    if (!innerFactory_->TryCreateTcpSocket(ioService, remoteEndpoint, options, &created)) {
        return false;
    }
    *socket = Decorate(network::ProtocolType::kTcp, created);
    return true;
}

network::ISocketFactory::TcpCreationHandlerType ThroughputCalculatingSocketDecoratorFactory::WrapTcpHandler(
    TcpCreationHandlerType&& handler) const {
    // shared_from_this needs this factory to be owned by a shared_ptr already. The wrapped handler
    // holds it weakly, so a pending connection does not prolong the factory's life.
    const std::weak_ptr<const ThroughputCalculatingSocketDecoratorFactory> weakSelf = shared_from_this();
    return [weakSelf, handler = std::move(handler)](const boost::system::error_code& error,
                                                    const std::shared_ptr<network::ISocket>& socket) {
        const auto self = weakSelf.lock();
        // Once the factory is gone a completion is dropped and the caller's handler does not run,
        // so a caller that waits for the handler must keep the factory alive.
        if (self == nullptr) {
            return;
        }
        handler(error, self->Decorate(network::ProtocolType::kTcp, socket));
    };
}

void ThroughputCalculatingSocketDecoratorFactory::AsyncCreateTcpSocket(
    const std::shared_ptr<environment::IoService>& ioService, const boost::asio::ip::tcp::endpoint& remoteEndpoint,
    const network::TcpSocketOptions& options, TcpCreationHandlerType&& handler) const {
    innerFactory_->AsyncCreateTcpSocket(ioService, remoteEndpoint, options, WrapTcpHandler(std::move(handler)));
}

void ThroughputCalculatingSocketDecoratorFactory::AsyncCreateTcpSocket(
    const std::shared_ptr<environment::IoService>& ioService, const network::TcpSocketOptions& options,
    environment::BoostTcpSocket&& socket, TcpCreationHandlerType&& handler) const {
    innerFactory_->AsyncCreateTcpSocket(ioService, options, std::move(socket), WrapTcpHandler(std::move(handler)));
}

}  // namespace webrtc
}  // namespace tavrin
