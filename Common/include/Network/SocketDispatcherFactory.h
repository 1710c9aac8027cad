#pragma once

#include "Common/Network/ISocketFactory.h"

#include <memory>

namespace tavrin {
namespace environment {
class ITimeProvider;
}
namespace event {
class EventHandlerFactory;
class SingleRegistrationEventHandlerFactory;
}  // namespace event
namespace logging {
class Logger;
}
namespace threading {
class ProducerConsumerThreadFactory;
}

namespace network {

// Asks the inner factory for each socket and hands it out wrapped in a started socket dispatcher
// (reads on its "-read" thread, sends on its "-send" thread).
class SocketDispatcherFactory : public ISocketFactory, public std::enable_shared_from_this<SocketDispatcherFactory> {
public:
    SocketDispatcherFactory(
        const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<ISocketFactory>& innerFactory,
        const std::shared_ptr<const threading::ProducerConsumerThreadFactory>& producerConsumerThreadFactory,
        const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
        const std::shared_ptr<const event::SingleRegistrationEventHandlerFactory>&
            singleRegistrationEventHandlerFactory,
        const std::shared_ptr<logging::Logger>& logger);

    bool TryCreateUdpSocket(const std::shared_ptr<environment::IoService>& ioService,
                            const boost::asio::ip::udp::endpoint& localEndpoint, const UdpSocketOptions& options,
                            std::shared_ptr<ISocket>* socket) const override;
    bool TryCreateTcpSocket(const std::shared_ptr<environment::IoService>& ioService,
                            const boost::asio::ip::tcp::endpoint& remoteEndpoint, const TcpSocketOptions& options,
                            std::shared_ptr<ISocket>* socket) const override;
    // The callback is not called when this factory is gone by the time the inner one reports.
    void AsyncCreateTcpSocket(const std::shared_ptr<environment::IoService>& ioService,
                              const boost::asio::ip::tcp::endpoint& remoteEndpoint, const TcpSocketOptions& options,
                              TcpCreationHandlerType&& handler) const override;
    void AsyncCreateTcpSocket(const std::shared_ptr<environment::IoService>& ioService, const TcpSocketOptions& options,
                              environment::BoostTcpSocket&& socket, TcpCreationHandlerType&& handler) const override;

private:
    std::shared_ptr<ISocket> Wrap(const std::shared_ptr<ISocket>& socket) const;
    TcpCreationHandlerType WrapCompletion(TcpCreationHandlerType&& handler) const;

    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<ISocketFactory> innerFactory_;
    const std::shared_ptr<const threading::ProducerConsumerThreadFactory> producerConsumerThreadFactory_;
    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<const event::SingleRegistrationEventHandlerFactory> singleRegistrationEventHandlerFactory_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace network
}  // namespace tavrin
