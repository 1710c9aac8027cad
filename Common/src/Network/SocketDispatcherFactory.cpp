#include "Common/Network/SocketDispatcherFactory.h"

#include "Common/Network/TcpSocketOptions.h"
#include "Environment/BoostTcpSocket.h"
#include "Network/SocketDispatcher.h"

namespace tavrin {
namespace network {

SocketDispatcherFactory::SocketDispatcherFactory(
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<ISocketFactory>& innerFactory,
    const std::shared_ptr<const threading::ProducerConsumerThreadFactory>& producerConsumerThreadFactory,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<const event::SingleRegistrationEventHandlerFactory>& singleRegistrationEventHandlerFactory,
    const std::shared_ptr<logging::Logger>& logger)
    : timeProvider_(timeProvider),
      innerFactory_(innerFactory),
      producerConsumerThreadFactory_(producerConsumerThreadFactory),
      eventHandlerFactory_(eventHandlerFactory),
      singleRegistrationEventHandlerFactory_(singleRegistrationEventHandlerFactory),
      logger_(logger) {}

std::shared_ptr<ISocket> SocketDispatcherFactory::Wrap(const std::shared_ptr<ISocket>& socket) const {
    return SocketDispatcher::CreateSocketDispatcher(socket, timeProvider_, producerConsumerThreadFactory_,
                                                    eventHandlerFactory_, singleRegistrationEventHandlerFactory_,
                                                    logger_);
}

bool SocketDispatcherFactory::TryCreateUdpSocket(const std::shared_ptr<environment::IoService>& ioService,
                                                 const boost::asio::ip::udp::endpoint& localEndpoint,
                                                 const UdpSocketOptions& options,
                                                 std::shared_ptr<ISocket>* socket) const {
    std::shared_ptr<ISocket> inner;
    if (!innerFactory_->TryCreateUdpSocket(ioService, localEndpoint, options, &inner)) {
        return false;
    }
    *socket = Wrap(inner);
    return true;
}

bool SocketDispatcherFactory::TryCreateTcpSocket(const std::shared_ptr<environment::IoService>& ioService,
                                                 const boost::asio::ip::tcp::endpoint& remoteEndpoint,
                                                 const TcpSocketOptions& options,
                                                 std::shared_ptr<ISocket>* socket) const {
    std::shared_ptr<ISocket> inner;
    if (!innerFactory_->TryCreateTcpSocket(ioService, remoteEndpoint, options, &inner)) {
        return false;
    }
    *socket = Wrap(inner);
    return true;
}

ISocketFactory::TcpCreationHandlerType SocketDispatcherFactory::WrapCompletion(TcpCreationHandlerType&& handler) const {
    const std::weak_ptr<const SocketDispatcherFactory> weakSelf = shared_from_this();
    return [weakSelf, handler = std::move(handler)](const boost::system::error_code& error,
                                                    const std::shared_ptr<ISocket>& socket) {
        const auto self = weakSelf.lock();
        if (!self) {
            return;
        }
        // A socket delivered with an error (a failed handshake) is wrapped all the same.
        handler(error, socket ? self->Wrap(socket) : nullptr);
    };
}

void SocketDispatcherFactory::AsyncCreateTcpSocket(const std::shared_ptr<environment::IoService>& ioService,
                                                   const boost::asio::ip::tcp::endpoint& remoteEndpoint,
                                                   const TcpSocketOptions& options,
                                                   TcpCreationHandlerType&& handler) const {
    innerFactory_->AsyncCreateTcpSocket(ioService, remoteEndpoint, options, WrapCompletion(std::move(handler)));
}

void SocketDispatcherFactory::AsyncCreateTcpSocket(const std::shared_ptr<environment::IoService>& ioService,
                                                   const TcpSocketOptions& options,
                                                   environment::BoostTcpSocket&& socket,
                                                   TcpCreationHandlerType&& handler) const {
    innerFactory_->AsyncCreateTcpSocket(ioService, options, std::move(socket), WrapCompletion(std::move(handler)));
}

}  // namespace network
}  // namespace tavrin
