#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/Event/SingleRegistrationEventHandlerFactory.h"
#include "Common/Network/IDispatchingController.h"
#include "Common/Network/ISocket.h"
#include "Event/SingleRegistrationEventHandler.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace tavrin {
namespace disposable {
class DisposableFactory;
}  // namespace disposable

namespace network {

// Passes every read and write of the socket it wraps through a dispatching controller, one for
// each direction, whose strategy drops, delays or passes it; everything else goes straight to the
// inner socket. Reads reach the decorator's own read listener, with the decorator as the socket,
// on the inner socket's thread; writes are started on the inner socket's thread. Error and closed
// listeners are registered on the inner socket and receive it as their socket.
//
// A write that is dropped, or whose inner socket is gone when it is dispatched, never calls its
// handler; a read that is dropped, or whose decorator is gone, is discarded.
class InstrumentedSocketDecorator : public ISocket, public std::enable_shared_from_this<InstrumentedSocketDecorator> {
public:
    using ReadEventType =
        event::SingleRegistrationEventHandler<const std::shared_ptr<ISocketReaderWriter>&, memory::Buffer2&&,
                                              const std::shared_ptr<SenderReceiverSocketAddressPair>&>;

    // Creates the decorator and registers it on the inner socket's read event.
    static std::shared_ptr<InstrumentedSocketDecorator> CreateInstrumentedSocketDecorator(
        const std::shared_ptr<IDispatchingController>& incomingController,
        const std::shared_ptr<IDispatchingController>& outgoingController, const std::shared_ptr<ISocket>& socket,
        const std::shared_ptr<environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<const event::SingleRegistrationEventHandlerFactory>& eventHandlerFactory);

    InstrumentedSocketDecorator(
        const std::shared_ptr<IDispatchingController>& incomingController,
        const std::shared_ptr<IDispatchingController>& outgoingController, const std::shared_ptr<ISocket>& socket,
        const std::shared_ptr<environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<const event::SingleRegistrationEventHandlerFactory>& eventHandlerFactory);

    // Registers on the inner socket's read event; the registration lasts as long as the inner
    // socket keeps its disposables. The decorator must be owned by a shared pointer.
    void Initialize();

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
    void AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) override;
    std::unique_ptr<disposable::IDisposable> RegisterReadEventHandler(const ReadListenerType& listener) override;

    void Open() override;
    void Close() override;
    bool IsOpen() const override;
    void StartReading() override;
    void StopReading(const StopReadingHandlerType& handler) override;
    std::unique_ptr<disposable::IDisposable> RegisterErrorEventHandler(const ErrorListenerType& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterClosedEventHandler(const ClosedListenerType& listener) override;
    // An empty buffer list fails (TavrinException) before anything is sent.
    void WriteMultipleData(const std::shared_ptr<IpAddress>& address, Port port, std::vector<memory::Buffer2>&& buffers,
                           WriteMultipleHandlerType&& handler) override;

private:
    // On the inner socket's read-completion thread.
    void OnSocketRead(const std::shared_ptr<ISocketReaderWriter>& socket, memory::Buffer2&& data,
                      const std::shared_ptr<SenderReceiverSocketAddressPair>& addressPair);

    const std::shared_ptr<IDispatchingController> incomingController_;
    const std::shared_ptr<IDispatchingController> outgoingController_;
    const std::shared_ptr<ISocket> socket_;
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<ReadEventType> readEvent_;
    std::atomic<uint64_t> outgoingSequenceNumber_{0};
    std::atomic<uint64_t> incomingSequenceNumber_{0};
};

}  // namespace network
}  // namespace tavrin
