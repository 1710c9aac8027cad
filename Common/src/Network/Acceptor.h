#pragma once

#include "Common/Disposable/DisposableList.h"
#include "Common/Event/EventHandler.h"
#include "Common/Network/IAcceptor.h"
#include "Common/Network/TcpSocketOptions.h"
#include "Environment/BoostAcceptor.h"
#include "Environment/BoostTcpSocket.h"

#include <atomic>
#include <memory>
#include <optional>

#include <boost/asio/ip/tcp.hpp>

namespace tavrin {
namespace disposable {
class DisposableFactory;
}
namespace event {
class EventHandlerFactory;
}
namespace threading {
class Strand;
class ThreadFactory;
}  // namespace threading

namespace network {

class ConnectionManager;
class ISocketFactory;

// Listens on one TCP endpoint and turns each accepted connection into a socket, registered with the
// connection manager and announced by the accept event. The native acceptor is used on the strand
// only; an acceptor whose listening socket could not be set up stays closed and never listens on
// another port.
class Acceptor : public IAcceptor, public std::enable_shared_from_this<Acceptor> {
public:
    struct AcceptHandler {
        AcceptHandler(std::weak_ptr<Acceptor> owner, environment::IoService& ioService)
            : acceptor(std::move(owner)), socket(ioService) {}

        std::weak_ptr<Acceptor> acceptor;
        environment::BoostTcpSocket socket;
    };

    Acceptor(const boost::asio::ip::tcp::endpoint& endpoint, const TcpSocketOptions& options,
             const std::shared_ptr<environment::IoService>& ioService, const std::shared_ptr<threading::Strand>& strand,
             const std::shared_ptr<ISocketFactory>& socketFactory,
             const std::shared_ptr<ConnectionManager>& connectionManager,
             const std::shared_ptr<threading::ThreadFactory>& threadFactory,
             const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
             const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory);
    ~Acceptor() override;

    void Print(std::ostream* stream) const override;
    void Dispatch(std::function<void()>&& work, const char* description) override;
    void Post(std::function<void()>&& work, const char* description) override;
    bool RunningInThisThread() const override;
    bool IsThreadSafe() const override;
    const void* GetDispatcherId() const override;
    const void* GetUnderlyingDispatcherId() const override;

    void Close() override;
    void StartAccepting() override;
    std::unique_ptr<disposable::IDisposable> RegisterAcceptEventHandler(const AcceptListenerType& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterClosedEventHandler(const ClosedListenerType& listener) override;
    Port GetPort() const override;
    void AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) override;
    std::shared_ptr<IAcceptor> Unwrap() override;

private:
    using AcceptEvent = event::EventHandler<const int&, const std::string&, const std::shared_ptr<ISocket>&>;
    using ClosedEvent = event::EventHandler<const std::shared_ptr<IAcceptor>&>;

    bool SetUpListeningSocket(const boost::asio::ip::tcp::endpoint& endpoint);
    void ArmAccept();
    void HandleAccept(const std::shared_ptr<AcceptHandler>& handler, const boost::system::error_code& error);
    void OnSocketCreated(const boost::system::error_code& error, const std::shared_ptr<ISocket>& socket);
    void CloseListeningSocket();

    const std::shared_ptr<environment::IoService> ioService_;
    const TcpSocketOptions options_;
    const std::shared_ptr<threading::Strand> strand_;
    const std::shared_ptr<ISocketFactory> socketFactory_;
    const std::shared_ptr<ConnectionManager> connectionManager_;
    const std::shared_ptr<threading::ThreadFactory> threadFactory_;
    const std::shared_ptr<AcceptEvent> acceptEvent_;
    const std::shared_ptr<ClosedEvent> closedEvent_;
    disposable::DisposableList disposables_;
    environment::BoostAcceptor acceptor_;
    std::optional<environment::BoostTcpSocket> heldSocket_;
    // The listening endpoint as read once listening; GetPort and Print read these from any thread.
    std::atomic<bool> open_{false};
    boost::asio::ip::tcp::endpoint localEndpoint_;
};

}  // namespace network
}  // namespace tavrin
