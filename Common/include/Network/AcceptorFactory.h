#pragma once

#include <memory>

#include <boost/asio/ip/tcp.hpp>

namespace tavrin {
namespace disposable {
class DisposableFactory;
}
namespace environment {
class IoService;
}
namespace event {
class EventHandlerFactory;
}
namespace threading {
class StrandFactory;
class ThreadFactory;
}  // namespace threading

namespace network {

class ConnectionManager;
class IAcceptor;
class ISocketFactory;
struct TcpSocketOptions;

// Makes listening acceptors, each on a strand of its own; the caller starts accepting.
class AcceptorFactory {
public:
    AcceptorFactory(const std::shared_ptr<ISocketFactory>& socketFactory,
                    const std::shared_ptr<const threading::StrandFactory>& strandFactory,
                    const std::shared_ptr<threading::ThreadFactory>& threadFactory,
                    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory);

    // An acceptor whose listening socket could not be opened, bound or put to listen comes back closed.
    std::shared_ptr<IAcceptor> CreateAcceptor(const std::shared_ptr<environment::IoService>& ioService,
                                              const std::shared_ptr<ConnectionManager>& connectionManager,
                                              const boost::asio::ip::tcp::endpoint& endpoint,
                                              const TcpSocketOptions& options) const;

private:
    const std::shared_ptr<ISocketFactory> socketFactory_;
    const std::shared_ptr<const threading::StrandFactory> strandFactory_;
    const std::shared_ptr<threading::ThreadFactory> threadFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_;
};

}  // namespace network
}  // namespace tavrin
