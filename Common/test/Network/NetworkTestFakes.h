/*
 * Stands in for the network in tests: sockets that move no data, and a factory that hands them out
 * where real ones would be made. The factory builds a socket from the port asked for, or around a
 * native connection that was accepted, and passes on the caller's loop and its own event handler
 * factory. Closing a socket clears its open flag at once and then raises the closed event through
 * that loop. Tests steer the factory through its mode and failure flag and read its counters;
 * these are atomic because loop threads and the test thread may both touch them.
 */
#pragma once

#include "Common/Disposable/DisposableList.h"
#include "Common/Event/EventHandler.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Memory/Buffer2.h"
#include "Common/Network/ISocket.h"
#include "Common/Network/ISocketFactory.h"
#include "Common/Network/SocketId.h"
#include "Common/Network/TcpSocketOptions.h"
#include "Environment/BoostTcpSocket.h"
#include "Environment/IoService.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace tavrin {
namespace network {
namespace fakes {

// A socket that only has an identity, an open state and a closed event. Close raises the event on
// the loop given (or at once without one), as the real sockets do from their dispatcher.
class FakeSocket : public ISocket, public std::enable_shared_from_this<FakeSocket> {
public:
    // The event handler factory is used only here, to make the closed event, and is not kept. A
    // null ioService selects inline execution in Dispatch and Post.
    FakeSocket(SocketId socketId, std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory,
               std::shared_ptr<environment::IoService> ioService = nullptr)
        : socketId_(socketId),
          ioService_(std::move(ioService)),
          closedEvent_(eventHandlerFactory->CreateEventHandler<ClosedEvent>()) {}

    // Counts calls to Close, repeated ones included, which the open flag alone could not show.
    std::atomic<int> closes{0};
    // Filled only for accepted connections. Close leaves it alone, so the native socket lives on
    // with the fake until the fake is destroyed or a test takes it out.
    std::optional<environment::BoostTcpSocket> nativeSocket;

    void Print(std::ostream* stream) const override { *stream << "FakeSocket[" << socketId_ << "]"; }
    void Dispatch(std::function<void()>&& work, const char* description) override {
        if (ioService_) {
            ioService_->Dispatch(std::move(work), description);
        } else {
            // With no loop there is no queue, so the work has finished by the time Dispatch
            // returns.
            work();
        }
    }
    void Post(std::function<void()>&& work, const char* description) override {
        if (ioService_) {
            ioService_->Post(std::move(work), description);
        } else {
            // Also inline: unlike a real post, the work runs before the caller goes on, so a
            // caller must not hold a lock that the work takes.
            work();
        }
    }
    // Without a loop, work runs on whichever thread calls, so each thread counts as the right one.
    bool RunningInThisThread() const override { return ioService_ == nullptr || ioService_->RunningInThisThread(); }
    bool IsThreadSafe() const override { return true; }
    // Both ids are the socket's own address, so two fakes on one loop still report different
    // dispatchers.
    const void* GetDispatcherId() const override { return this; }
    const void* GetUnderlyingDispatcherId() const override { return this; }
    std::shared_ptr<environment::IoService> GetIoService() const override { return ioService_; }
    std::shared_ptr<IEndpoint> GetLocalEndpoint() const override { return nullptr; }
    const SocketId& GetSocketId() const override { return socketId_; }
    bool CanSendToAddress(const std::shared_ptr<IpAddress>&) const override { return true; }
    // Data and handler are dropped, so code that waits for a write to complete is not called back.
    void WriteData(const std::optional<std::shared_ptr<IpAddress>>&, const std::shared_ptr<IpAddress>&, Port,
                   memory::Buffer2&&, WriteHandlerType&&) override {}
    void AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) override {
        disposables_.AddDisposable(std::move(disposable));
    }
    // Nothing is ever read, so the listener is ignored and there is no registration to return;
    // callers get null.
    std::unique_ptr<disposable::IDisposable> RegisterReadEventHandler(const ReadListenerType&) override {
        return nullptr;
    }
    void Open() override { open_.store(true); }
    void Close() override {
        // No check for an earlier close: a second call counts again and raises the event again.
        ++closes;
        // Cleared before the event is dispatched, so a listener already finds IsOpen() false.
        open_.store(false);
        // The queued work holds only a weak reference, so it does not prolong the socket's life;
        // if the last owner lets go before the loop runs it, no event is raised. shared_from_this
        // requires the socket to be owned by a shared_ptr, as the factory's sockets are.
        std::weak_ptr<FakeSocket> weakSelf = shared_from_this();
        Dispatch(
            [weakSelf] {
                // The lock keeps the socket alive while the listeners run and supplies the pointer
                // they receive.
                if (auto self = weakSelf.lock()) {
                    self->closedEvent_->Trigger(self);
                }
            },
            "FakeSocket::Close");
    }
    bool IsOpen() const override { return open_.load(); }
    void StartReading() override {}
    void StopReading(const StopReadingHandlerType&) override {}
    std::unique_ptr<disposable::IDisposable> RegisterErrorEventHandler(const ErrorListenerType&) override {
        return nullptr;
    }
    std::unique_ptr<disposable::IDisposable> RegisterClosedEventHandler(const ClosedListenerType& listener) override {
        return closedEvent_->AddListener(listener, std::string());
    }
    void WriteMultipleData(const std::shared_ptr<IpAddress>&, Port, std::vector<memory::Buffer2>&&,
                           WriteMultipleHandlerType&&) override {}

private:
    using ClosedEvent = event::EventHandler<const std::shared_ptr<ISocket>&>;

    const SocketId socketId_;
    const std::shared_ptr<environment::IoService> ioService_;
    const std::shared_ptr<ClosedEvent> closedEvent_;
    // Declared after closedEvent_ and so destroyed before it: registrations stored here go while
    // this socket still holds the event.
    disposable::DisposableList disposables_;
    // Starts true, so a fake counts as open without a call to Open.
    std::atomic<bool> open_{true};
};

// Makes fake sockets on the port asked for; can be told to fail, or to claim success without a
// socket. Accepted connections become fake sockets that keep the native socket.
class FakeSocketFactory : public ISocketFactory {
public:
    explicit FakeSocketFactory(std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory)
        : eventHandlerFactory_(std::move(eventHandlerFactory)) {}

    // The last mode returns true but leaves the output pointer as it was, to exercise callers that
    // look only at the result.
    enum class Mode { kCreate, kFail, kSucceedWithoutSocket };
    // Consulted for UDP and outgoing TCP sockets; accepted connections follow failAccepted
    // instead.
    std::atomic<Mode> mode{Mode::kCreate};
    std::atomic<int> udpRequests{0};
    std::atomic<uint16_t> lastUdpPort{0};
    // Error and socket-less outcome for accepted connections.
    std::atomic<bool> failAccepted{false};

    bool TryCreateUdpSocket(const std::shared_ptr<environment::IoService>& ioService,
                            const boost::asio::ip::udp::endpoint& localEndpoint, const UdpSocketOptions&,
                            std::shared_ptr<ISocket>* socket) const override {
        // The interface method is const, hence the casts, which are valid as long as the factory
        // object itself was not created const. Counting comes before the mode is looked at, so
        // refused requests count too.
        ++const_cast<FakeSocketFactory*>(this)->udpRequests;
        const_cast<FakeSocketFactory*>(this)->lastUdpPort = localEndpoint.port();
        return Create(ioService, SocketId(ProtocolType::kUdp, Port(localEndpoint.port())), socket);
    }
    bool TryCreateTcpSocket(const std::shared_ptr<environment::IoService>& ioService,
                            const boost::asio::ip::tcp::endpoint& remoteEndpoint, const TcpSocketOptions&,
                            std::shared_ptr<ISocket>* socket) const override {
        return Create(ioService, SocketId(ProtocolType::kTcp, Port(remoteEndpoint.port())), socket);
    }
    void AsyncCreateTcpSocket(const std::shared_ptr<environment::IoService>&, const boost::asio::ip::tcp::endpoint&,
                              const TcpSocketOptions&, TcpCreationHandlerType&& handler) const override {
        // The handler runs before this call returns, with an error and a null socket.
        handler(boost::asio::error::operation_not_supported, nullptr);
    }
    void AsyncCreateTcpSocket(const std::shared_ptr<environment::IoService>& ioService, const TcpSocketOptions&,
                              environment::BoostTcpSocket&& accepted, TcpCreationHandlerType&& handler) const override {
        // On this path the accepted socket is not moved from, so it stays with the caller.
        if (failAccepted.load()) {
            handler(boost::asio::error::no_permission, nullptr);
            return;
        }
        // If the peer is already gone, the endpoint comes back default-constructed and the fake
        // gets port 0 instead of an exception.
        boost::system::error_code ignored;
        const auto remote = accepted.GetSocket().remote_endpoint(ignored);
        auto socket = std::make_shared<FakeSocket>(SocketId(ProtocolType::kTcp, Port(remote.port())),
                                                   eventHandlerFactory_, ioService);
        // Moved only after the remote endpoint was read, because the move takes the connection out
        // of the parameter.
        socket->nativeSocket.emplace(std::move(accepted));
        handler(boost::system::error_code(), socket);
    }

private:
    bool Create(const std::shared_ptr<environment::IoService>& ioService, SocketId socketId,
                std::shared_ptr<ISocket>* socket) const {
        switch (mode.load()) {
            case Mode::kFail:
                return false;
            case Mode::kSucceedWithoutSocket:
                return true;
            case Mode::kCreate:
                break;
        }
        *socket = std::make_shared<FakeSocket>(socketId, eventHandlerFactory_, ioService);
        return true;
    }

    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_;
};

}  // namespace fakes
}  // namespace network
}  // namespace tavrin
