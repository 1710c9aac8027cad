#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/Event/SingleRegistrationEventHandlerFactory.h"
#include "Common/Network/IDispatchingController.h"
#include "Common/Network/ISocketFactory.h"

#include <memory>

namespace tavrin {
namespace disposable {
class DisposableFactory;
}  // namespace disposable

namespace network {

// A decorating socket factory: every socket the inner factory makes is wrapped in an
// InstrumentedSocketDecorator, UDP sockets with the two UDP controllers and TCP sockets with the
// two TCP controllers. It keeps nothing of the sockets it makes. TCP controllers that are
// DispatchingControllers are set to keep the order of what they are given.
class InstrumentedSocketDecoratorFactory : public ISocketFactory,
                                           public std::enable_shared_from_this<InstrumentedSocketDecoratorFactory> {
public:
    InstrumentedSocketDecoratorFactory(
        const std::shared_ptr<IDispatchingController>& udpIncomingController,
        const std::shared_ptr<IDispatchingController>& udpOutgoingController,
        const std::shared_ptr<IDispatchingController>& tcpIncomingController,
        const std::shared_ptr<IDispatchingController>& tcpOutgoingController,
        const std::shared_ptr<ISocketFactory>& socketFactory,
        const std::shared_ptr<environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<const event::SingleRegistrationEventHandlerFactory>& eventHandlerFactory);

    bool TryCreateUdpSocket(const std::shared_ptr<environment::IoService>& ioService,
                            const boost::asio::ip::udp::endpoint& localEndpoint, const UdpSocketOptions& options,
                            std::shared_ptr<ISocket>* socket) const override;
    bool TryCreateTcpSocket(const std::shared_ptr<environment::IoService>& ioService,
                            const boost::asio::ip::tcp::endpoint& remoteEndpoint, const TcpSocketOptions& options,
                            std::shared_ptr<ISocket>* socket) const override;
    // When the factory is gone by the time the inner factory completes, the handler gets the
    // operation-aborted error and no socket. The factory must be owned by a shared pointer.
    void AsyncCreateTcpSocket(const std::shared_ptr<environment::IoService>& ioService,
                              const boost::asio::ip::tcp::endpoint& remoteEndpoint, const TcpSocketOptions& options,
                              TcpCreationHandlerType&& handler) const override;
    void AsyncCreateTcpSocket(const std::shared_ptr<environment::IoService>& ioService, const TcpSocketOptions& options,
                              environment::BoostTcpSocket&& socket, TcpCreationHandlerType&& handler) const override;

private:
    std::shared_ptr<ISocket> Decorate(const std::shared_ptr<IDispatchingController>& incomingController,
                                      const std::shared_ptr<IDispatchingController>& outgoingController,
                                      const std::shared_ptr<ISocket>& socket) const;
    // Wraps what the inner factory delivers, while this factory exists.
    TcpCreationHandlerType MakeTcpCompletion(TcpCreationHandlerType&& handler) const;

    const std::shared_ptr<IDispatchingController> udpIncomingController_;
    const std::shared_ptr<IDispatchingController> udpOutgoingController_;
    const std::shared_ptr<IDispatchingController> tcpIncomingController_;
    const std::shared_ptr<IDispatchingController> tcpOutgoingController_;
    const std::shared_ptr<ISocketFactory> socketFactory_;
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<const event::SingleRegistrationEventHandlerFactory> eventHandlerFactory_;
};

}  // namespace network
}  // namespace tavrin
