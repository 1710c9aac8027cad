/*
 * Declares the object that stands between one ISocket and the decorators handed to its sharers.
 * Calls made for a single sharer carry its SharedSocketDecoratorKey, while the queries about
 * address, identity and dispatcher take no key and concern the socket as a whole. The socket, the
 * router and the factories are fixed at construction; what changes later is the atomic decorator
 * count and the set of reading keys, which has a mutex beside it. Reads, errors and the closing of
 * the socket come in through the private handlers and have their events in the members below them.
 */
#pragma once

#include "Common/Event/EventHandler.h"
#include "Common/Memory/Buffer2.h"
#include "Common/Network/ISharedSocketProxy.h"
#include "Common/Network/SharedSocketProxyFactory.h"
#include "Common/Threading/ThreadAsserter.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_set>

namespace tavrin {
namespace network {

class SharedSocketDecorator;

// One real UDP socket shared by several sharers, each with a SharedSocketDecorator of its own. It
// counts the sharers (created, then closed once each) and closes the real socket when the last
// share ends; every datagram goes to the read router, which picks the one sharer it belongs to.
class SharedSocketProxy : public ISharedSocketProxy, public std::enable_shared_from_this<SharedSocketProxy> {
public:
    using ClosedEvent = event::EventHandler<>;
    using ErrorEvent = event::EventHandler<const int&, const std::string&>;

    static constexpr std::chrono::seconds kSocketDestructionTimeout{15};

    // Takes the router by rvalue reference, so the caller gives it up; it is then a const member
    // and stays the same for the proxy's whole life.
    SharedSocketProxy(const std::shared_ptr<ISocket>& socket,
                      const std::shared_ptr<threading::ISharedFuture<void>>& socketDestructionFuture,
                      const std::shared_ptr<logging::Logger>& logger,
                      SharedSocketProxyFactory::ReadRouterType&& readRouter,
                      const std::shared_ptr<const SharedSocketDecoratorFactory>& decoratorFactory,
                      const std::shared_ptr<const threading::FutureFactory>& futureFactory,
                      const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                      const std::shared_ptr<const threading::ThreadFactory>& threadFactory);
    // Closes the real socket; the proxy's own destruction future completes on the socket's thread.
    ~SharedSocketProxy() override;

    // Second step of construction, to be called once a shared_ptr owns the proxy: shared_from_this
    // throws std::bad_weak_ptr inside a constructor. SharedSocketProxyFactory calls it before it
    // hands the proxy out.
    void Initialize();

    // One more sharer.
    std::shared_ptr<SharedSocketDecorator> CreateSharedSocketDecorator();
    // An atomic load that needs no lock, but another thread may create or close a share before the
    // caller acts on the number.
    uint64_t GetDecoratorCount() const { return decoratorCount_.load(); }
    // Returns a reference to a member. Whoever waits for the proxy's end must copy the pointer
    // first, since the reference dies with the proxy.
    const std::shared_ptr<threading::ISharedFuture<void>>& GetDestructionFuture() const { return destructionFuture_; }

    void Print(std::ostream* stream) const override;
    void Dispatch(std::function<void()>&& work, const char* description) override;
    void Post(std::function<void()>&& work, const char* description) override;
    bool RunningInThisThread() const override;
    bool IsThreadSafe() const override;
    const void* GetDispatcherId() const override;
    const void* GetUnderlyingDispatcherId() const override;
    std::shared_ptr<environment::IoService> GetIoService() const override;

    void ResolveDestructionPromise(SharedSocketDecoratorKey key,
                                   const std::shared_ptr<threading::IPromise<void>>& promise) const override;
    const SocketId& GetSocketId() const override;
    void Open(SharedSocketDecoratorKey key) override;
    void Close(SharedSocketDecoratorKey key) override;
    bool IsOpen() const override;
    void StartReading(SharedSocketDecoratorKey key) override;
    void StopReading(SharedSocketDecoratorKey key, const ISocket::StopReadingHandlerType& handler) override;
    std::shared_ptr<IEndpoint> GetLocalEndpoint() const override;
    bool CanSendToAddress(const std::shared_ptr<IpAddress>& address) const override;
    void AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) override;
    std::unique_ptr<disposable::IDisposable> RegisterErrorEventHandler(const ErrorListenerType& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterClosedEventHandler(const ClosedListenerType& listener) override;
    // The data and the handler are rvalue references: after the call the writer must treat both as
    // given away, whatever becomes of the write.
    void WriteData(SharedSocketDecoratorKey key, const std::optional<std::shared_ptr<IpAddress>>& sourceAddress,
                   const std::shared_ptr<IpAddress>& address, Port port, memory::Buffer2&& data,
                   ISocketReaderWriter::WriteHandlerType&& handler) override;
    void WriteMultipleData(SharedSocketDecoratorKey key, const std::shared_ptr<IpAddress>& address, Port port,
                           std::vector<memory::Buffer2>&& buffers,
                           ISocket::WriteMultipleHandlerType&& handler) override;

private:
    void OnSocketRead(const std::shared_ptr<ISocketReaderWriter>& reader, memory::Buffer2&& data,
                      const std::shared_ptr<SenderReceiverSocketAddressPair>& addressPair);
    void OnSocketClosed(const std::shared_ptr<ISocket>& socket);
    void OnSocketError(const int& errorCode, const std::string& errorMessage, const std::shared_ptr<ISocket>& socket);

    // These pointers are const, so after construction any thread may read them without a lock;
    // that says nothing about calls on the objects they point to.
    const std::shared_ptr<ISocket> socket_;
    const std::shared_ptr<threading::ISharedFuture<void>> socketDestructionFuture_;
    const std::shared_ptr<logging::Logger> logger_;
    const SharedSocketProxyFactory::ReadRouterType readRouter_;
    const std::shared_ptr<const SharedSocketDecoratorFactory> decoratorFactory_;
    const std::shared_ptr<const threading::ThreadFactory> threadFactory_;
    const std::shared_ptr<ClosedEvent> closedEvent_;
    const std::shared_ptr<ErrorEvent> errorEvent_;
    const std::shared_ptr<threading::IPromise<void>> destructionPromise_;
    // Members are initialised in the order of declaration, so the promise above already exists
    // when this future is set.
    const std::shared_ptr<threading::ISharedFuture<void>> destructionFuture_;
    std::atomic<uint64_t> decoratorCount_{0};
    // The shares that asked to read: the real socket reads while any of them does.
    std::mutex readersMutex_;
    // A set rather than a counter: a key that asks to read twice is held once, so removing it once
    // is enough. It changes as shares come and go, hence the mutex declared before it.
    std::unordered_set<SharedSocketDecoratorKey> readers_;
    threading::ThreadAsserter threadAsserter_;
};

}  // namespace network
}  // namespace tavrin
