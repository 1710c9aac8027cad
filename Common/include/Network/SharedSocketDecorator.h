#pragma once

#include "Common/Disposable/DisposableList.h"
#include "Common/Event/EventHandler.h"
#include "Common/Network/ISharedSocketProxy.h"
#include "Common/Network/ISocket.h"
#include "Common/Network/SenderReceiverSocketAddressPair.h"
#include "Common/Threading/SafeStartStop.h"

#include <memory>

namespace tavrin {
namespace disposable {
class DisposableFactory;
}
namespace event {
class EventHandlerFactory;
template <typename... Args>
class SingleRegistrationEventHandler;
}  // namespace event
namespace logging {
class Logger;
}
namespace threading {
class FutureFactory;
template <typename T>
class IPromise;
template <typename T>
class ISharedFuture;
}  // namespace threading

namespace network {

// One sharer's view of a shared UDP socket: writes and control go to the proxy under this
// decorator's key, reads come only through TriggerRead (the datagrams assigned to this sharer),
// and the proxy's closed and error events are raised again with this decorator as the socket.
// Close ends this sharer's share once; the real socket closes with the last share.
class SharedSocketDecorator : public ISocket, public std::enable_shared_from_this<SharedSocketDecorator> {
public:
    static std::shared_ptr<SharedSocketDecorator> CreateSharedSocketDecorator(
        const std::shared_ptr<ISharedSocketProxy>& proxy,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<const threading::FutureFactory>& futureFactory,
        const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
        const std::shared_ptr<logging::Logger>& logger);

    SharedSocketDecorator(const std::shared_ptr<ISharedSocketProxy>& proxy,
                          const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                          const std::shared_ptr<const threading::FutureFactory>& futureFactory,
                          const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                          const std::shared_ptr<logging::Logger>& logger);
    // Hands the destruction promise to the proxy, which resolves it once this share is truly gone.
    ~SharedSocketDecorator() override;

    SharedSocketDecorator(const SharedSocketDecorator&) = delete;
    SharedSocketDecorator& operator=(const SharedSocketDecorator&) = delete;

    void Initialize();

    // Delivers a datagram that the shared socket assigned to this sharer, on the caller's thread.
    void TriggerRead(memory::Buffer2&& data, const std::shared_ptr<SenderReceiverSocketAddressPair>& addressPair);

    // Completes after this decorator is destroyed and, when it held the last share, after the real
    // socket is destroyed too.
    const std::shared_ptr<threading::ISharedFuture<void>>& GetDestructionFuture() const { return destructionFuture_; }

    ISharedSocketProxy::SharedSocketDecoratorKey GetKey() const { return this; }

    void Print(std::ostream* stream) const override;
    void Dispatch(std::function<void()>&& work, const char* description) override;
    void Post(std::function<void()>&& work, const char* description) override;
    bool RunningInThisThread() const override;
    bool IsThreadSafe() const override;
    const void* GetDispatcherId() const override;
    const void* GetUnderlyingDispatcherId() const override;
    std::shared_ptr<environment::IoService> GetIoService() const override;

    std::shared_ptr<IEndpoint> GetLocalEndpoint() const override;
    const SocketId& GetSocketId() const override;
    bool CanSendToAddress(const std::shared_ptr<IpAddress>& address) const override;
    void WriteData(const std::optional<std::shared_ptr<IpAddress>>& sourceAddress,
                   const std::shared_ptr<IpAddress>& address, Port port, memory::Buffer2&& data,
                   WriteHandlerType&& handler) override;
    // Ends with this sharer, not with the real socket.
    void AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) override;
    std::unique_ptr<disposable::IDisposable> RegisterReadEventHandler(const ReadListenerType& listener) override;

    // Opens the real socket when it is closed; the share itself is not taken again.
    void Open() override;
    void Close() override;
    bool IsOpen() const override;
    // Reading starts and stops for every sharer of the real socket.
    void StartReading() override;
    void StopReading(const StopReadingHandlerType& handler) override;
    std::unique_ptr<disposable::IDisposable> RegisterErrorEventHandler(const ErrorListenerType& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterClosedEventHandler(const ClosedListenerType& listener) override;
    void WriteMultipleData(const std::shared_ptr<IpAddress>& address, Port port, std::vector<memory::Buffer2>&& buffers,
                           WriteMultipleHandlerType&& handler) override;

private:
    void OnSocketRead(const std::shared_ptr<ISocketReaderWriter>& reader, memory::Buffer2&& data,
                      const std::shared_ptr<SenderReceiverSocketAddressPair>& addressPair);
    void OnSocketClosed();
    void OnSocketError(const int& errorCode, const std::string& errorMessage);

    const std::shared_ptr<ISharedSocketProxy> proxy_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    using ReadEvent =
        event::SingleRegistrationEventHandler<const std::shared_ptr<ISocketReaderWriter>&, memory::Buffer2&&,
                                              const std::shared_ptr<SenderReceiverSocketAddressPair>&>;
    using ErrorEvent = event::EventHandler<const int&, const std::string&, const std::shared_ptr<ISocket>&>;
    using ClosedEvent = event::EventHandler<const std::shared_ptr<ISocket>&>;

    const std::shared_ptr<ReadEvent> readEvent_;
    const std::shared_ptr<ErrorEvent> errorEvent_;
    const std::shared_ptr<ClosedEvent> closedEvent_;
    const std::shared_ptr<threading::IPromise<void>> destructionPromise_;
    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<threading::ISharedFuture<void>> destructionFuture_;
    disposable::DisposableList disposables_;
    threading::SafeStartStop openCloseGuard_;
};

}  // namespace network
}  // namespace tavrin
