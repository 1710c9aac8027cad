#pragma once

#include "Common/Disposable/DisposableList.h"
#include "Common/Event/EventHandler.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/ISharedSocketProxy.h"
#include "Common/Network/ISocket.h"
#include "Common/Network/SharedSocketDecoratorFactory.h"
#include "Common/Threading/FutureFactory.h"
#include "Common/Threading/IFuture.h"
#include "Common/Threading/IPromise.h"
#include "Common/Threading/ISharedFuture.h"
#include "Common/Threading/ThreadAsserter.h"
#include "Common/Threading/ThreadFactory.h"
#include "Webrtc/IStunUsernameToSharedSocketDecorator.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_set>

namespace tavrin {
namespace network {
class SharedSocketDecorator;
}  // namespace network

namespace webrtc {

// One real UDP socket shared by the peer connections that use its port, each through a
// SharedSocketDecorator of its own. Every datagram the socket reads goes to the demultiplexer, which
// picks the decorator it belongs to. The proxy keeps the state of each decorator by its key: a share
// ends once, on its first Close, and the real socket closes when the last share ends; the socket
// reads while any share reads. The real socket's closed and error events reach every decorator.
class SharedSocketProxy : public network::ISharedSocketProxy, public std::enable_shared_from_this<SharedSocketProxy> {
public:
    using ClosedEvent = event::EventHandler<>;
    using ErrorEvent = event::EventHandler<const int&, const std::string&>;

    static constexpr std::chrono::microseconds kSocketDestructionTimeout{15000000};

    static std::shared_ptr<SharedSocketProxy> CreateSharedSocketProxy(
        const std::shared_ptr<network::ISocket>& socket,
        const std::shared_ptr<threading::IFuture<void>>& socketDestructionFuture,
        const std::shared_ptr<IStunUsernameToSharedSocketDecorator>& demultiplexer,
        const std::shared_ptr<const network::SharedSocketDecoratorFactory>& decoratorFactory,
        const std::shared_ptr<const threading::FutureFactory>& futureFactory,
        const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
        const std::shared_ptr<const threading::ThreadFactory>& threadFactory,
        const std::shared_ptr<logging::Logger>& logger);

    SharedSocketProxy(const std::shared_ptr<network::ISocket>& socket,
                      const std::shared_ptr<threading::IFuture<void>>& socketDestructionFuture,
                      const std::shared_ptr<IStunUsernameToSharedSocketDecorator>& demultiplexer,
                      const std::shared_ptr<const network::SharedSocketDecoratorFactory>& decoratorFactory,
                      const std::shared_ptr<const threading::FutureFactory>& futureFactory,
                      const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                      const std::shared_ptr<const threading::ThreadFactory>& threadFactory,
                      const std::shared_ptr<logging::Logger>& logger);
    // Closes the real socket whatever the count; the proxy's own promise resolves on the socket's
    // dispatcher.
    ~SharedSocketProxy() override;

    // One more share.
    std::shared_ptr<network::SharedSocketDecorator> CreateSharedSocketDecorator();
    // Where the socket registry and the peer connections register their user names.
    const std::shared_ptr<IStunUsernameToSharedSocketDecorator>& GetDemultiplexer() const { return demultiplexer_; }
    int64_t GetDecoratorCount() const { return decoratorCount_.load(); }
    // Resolved once the proxy is gone (what the connection manager keeps with its entry).
    const std::shared_ptr<threading::ISharedFuture<void>>& GetDestructionFuture() const { return destructionFuture_; }

    void Print(std::ostream* stream) const override;
    void Dispatch(std::function<void()>&& work, const char* description) override;
    void Post(std::function<void()>&& work, const char* description) override;
    bool RunningInThisThread() const override;
    bool IsThreadSafe() const override;
    const void* GetDispatcherId() const override;
    const void* GetUnderlyingDispatcherId() const override;
    std::shared_ptr<environment::IoService> GetIoService() const override;

    // At once while shares remain; otherwise once the real socket object is destroyed, waited for at
    // most kSocketDestructionTimeout on a detached thread.
    void ResolveDestructionPromise(SharedSocketDecoratorKey key,
                                   const std::shared_ptr<threading::IPromise<void>>& promise) const override;
    const network::SocketId& GetSocketId() const override;
    void Open(SharedSocketDecoratorKey key) override;
    // Ends the key's share; a second Close of the key, or one of a key never created, changes nothing.
    void Close(SharedSocketDecoratorKey key) override;
    bool IsOpen() const override;
    void StartReading(SharedSocketDecoratorKey key) override;
    // The real socket stops reading only when no other share reads.
    void StopReading(SharedSocketDecoratorKey key, const network::ISocket::StopReadingHandlerType& handler) override;
    std::shared_ptr<network::IEndpoint> GetLocalEndpoint() const override;
    bool CanSendToAddress(const std::shared_ptr<network::IpAddress>& address) const override;
    void AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) override;
    std::unique_ptr<disposable::IDisposable> RegisterErrorEventHandler(const ErrorListenerType& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterClosedEventHandler(const ClosedListenerType& listener) override;
    void WriteData(SharedSocketDecoratorKey key,
                   const std::optional<std::shared_ptr<network::IpAddress>>& sourceAddress,
                   const std::shared_ptr<network::IpAddress>& address, network::Port port, memory::Buffer2&& data,
                   network::ISocketReaderWriter::WriteHandlerType&& handler) override;
    void WriteMultipleData(SharedSocketDecoratorKey key, const std::shared_ptr<network::IpAddress>& address,
                           network::Port port, std::vector<memory::Buffer2>&& buffers,
                           network::ISocket::WriteMultipleHandlerType&& handler) override;

private:
    void Initialize();
    void OnSocketRead(const std::shared_ptr<network::ISocketReaderWriter>& reader, memory::Buffer2&& data,
                      const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair);
    void OnSocketClosed(const std::shared_ptr<network::ISocket>& socket);
    void OnSocketError(const int& errorCode, const std::string& errorMessage,
                       const std::shared_ptr<network::ISocket>& socket);

    const std::shared_ptr<network::ISocket> socket_;
    const std::shared_ptr<threading::IFuture<void>> socketDestructionFuture_;
    const std::shared_ptr<IStunUsernameToSharedSocketDecorator> demultiplexer_;
    const std::shared_ptr<const network::SharedSocketDecoratorFactory> decoratorFactory_;
    const std::shared_ptr<const threading::ThreadFactory> threadFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<ErrorEvent> errorEvent_;
    const std::shared_ptr<ClosedEvent> closedEvent_;
    const std::shared_ptr<threading::IPromise<void>> destructionPromise_;
    const std::shared_ptr<threading::ISharedFuture<void>> destructionFuture_;
    threading::ThreadAsserter threadAsserter_;
    disposable::DisposableList registrations_;

    std::atomic<int64_t> decoratorCount_{0};
    std::mutex sharesMutex_;
    std::unordered_set<SharedSocketDecoratorKey> shares_;
    std::unordered_set<SharedSocketDecoratorKey> readers_;
};

}  // namespace webrtc
}  // namespace tavrin
