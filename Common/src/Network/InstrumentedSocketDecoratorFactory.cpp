#include "Network/InstrumentedSocketDecoratorFactory.h"

#include "Network/DispatchingController.h"
#include "Network/InstrumentedSocketDecorator.h"

#include <utility>

#include <boost/asio/error.hpp>

namespace tavrin {
namespace network {

InstrumentedSocketDecoratorFactory::InstrumentedSocketDecoratorFactory(
    const std::shared_ptr<IDispatchingController>& udpIncomingController,
    const std::shared_ptr<IDispatchingController>& udpOutgoingController,
    const std::shared_ptr<IDispatchingController>& tcpIncomingController,
    const std::shared_ptr<IDispatchingController>& tcpOutgoingController,
    const std::shared_ptr<ISocketFactory>& socketFactory,
    const std::shared_ptr<environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
    const std::shared_ptr<const event::SingleRegistrationEventHandlerFactory>& eventHandlerFactory)
    : udpIncomingController_(udpIncomingController),
      udpOutgoingController_(udpOutgoingController),
      tcpIncomingController_(tcpIncomingController),
      tcpOutgoingController_(tcpOutgoingController),
      socketFactory_(socketFactory),
      timeProvider_(timeProvider),
      disposableFactory_(disposableFactory),
      eventHandlerFactory_(eventHandlerFactory) {
    // A TCP stream must arrive in the order it was written: its controllers hold a packet back
    // until those before it have left, whatever delays their strategies give.
    for (const auto& controller : {tcpIncomingController_, tcpOutgoingController_}) {
        if (const auto dispatchingController = std::dynamic_pointer_cast<DispatchingController>(controller)) {
            dispatchingController->KeepSubmissionOrder();
        }
    }
}

bool InstrumentedSocketDecoratorFactory::TryCreateUdpSocket(const std::shared_ptr<environment::IoService>& ioService,
                                                            const boost::asio::ip::udp::endpoint& localEndpoint,
                                                            const UdpSocketOptions& options,
                                                            std::shared_ptr<ISocket>* socket) const {
    std::shared_ptr<ISocket> created;
    if (!socketFactory_->TryCreateUdpSocket(ioService, localEndpoint, options, &created)) {
        return false;
    }
    *socket = Decorate(udpIncomingController_, udpOutgoingController_, created);
    return true;
}

bool InstrumentedSocketDecoratorFactory::TryCreateTcpSocket(const std::shared_ptr<environment::IoService>& ioService,
                                                            const boost::asio::ip::tcp::endpoint& remoteEndpoint,
                                                            const TcpSocketOptions& options,
                                                            std::shared_ptr<ISocket>* socket) const {
    std::shared_ptr<ISocket> created;
    if (!socketFactory_->TryCreateTcpSocket(ioService, remoteEndpoint, options, &created)) {
        return false;
    }
    *socket = Decorate(tcpIncomingController_, tcpOutgoingController_, created);
    return true;
}

void InstrumentedSocketDecoratorFactory::AsyncCreateTcpSocket(const std::shared_ptr<environment::IoService>& ioService,
                                                              const boost::asio::ip::tcp::endpoint& remoteEndpoint,
                                                              const TcpSocketOptions& options,
                                                              TcpCreationHandlerType&& handler) const {
    socketFactory_->AsyncCreateTcpSocket(ioService, remoteEndpoint, options, MakeTcpCompletion(std::move(handler)));
}

void InstrumentedSocketDecoratorFactory::AsyncCreateTcpSocket(const std::shared_ptr<environment::IoService>& ioService,
                                                              const TcpSocketOptions& options,
                                                              environment::BoostTcpSocket&& socket,
                                                              TcpCreationHandlerType&& handler) const {
    socketFactory_->AsyncCreateTcpSocket(ioService, options, std::move(socket), MakeTcpCompletion(std::move(handler)));
}

std::shared_ptr<ISocket> InstrumentedSocketDecoratorFactory::Decorate(
    const std::shared_ptr<IDispatchingController>& incomingController,
    const std::shared_ptr<IDispatchingController>& outgoingController, const std::shared_ptr<ISocket>& socket) const {
    return InstrumentedSocketDecorator::CreateInstrumentedSocketDecorator(
        incomingController, outgoingController, socket, timeProvider_, disposableFactory_, eventHandlerFactory_);
}

ISocketFactory::TcpCreationHandlerType InstrumentedSocketDecoratorFactory::MakeTcpCompletion(
    TcpCreationHandlerType&& handler) const {
    // Throws std::bad_weak_ptr when the factory is not owned by a shared pointer.
    const std::weak_ptr<const InstrumentedSocketDecoratorFactory> weakSelf(shared_from_this());
    return [weakSelf, handler = std::move(handler)](const boost::system::error_code& error,
                                                    const std::shared_ptr<ISocket>& socket) {
        const auto self = weakSelf.lock();
        if (!self) {
            // Not dropped silently: the caller would wait for ever. The inner socket is released.
            handler(boost::asio::error::operation_aborted, nullptr);
            return;
        }
        // A socket that comes with an error is wrapped as well; the error passes unchanged.
        handler(error,
                socket ? self->Decorate(self->tcpIncomingController_, self->tcpOutgoingController_, socket) : socket);
    };
}

}  // namespace network
}  // namespace tavrin
