#pragma once

#include "Common/Network/ISocket.h"
#include "Network/SocketEventTypes.h"

#include <memory>

namespace tavrin {
namespace event {
class EventHandlerFactory;
class SingleRegistrationEventHandlerFactory;
}  // namespace event
namespace threading {
class FutureFactory;
template <typename T>
class IPromise;
template <typename T>
class ISharedFuture;
}  // namespace threading

namespace network {

// Passes every operation to the socket it wraps and offers a destruction future that completes
// once the decorator is destroyed, the wrapped socket is closed and everything queued on the
// wrapped socket's dispatcher before that has run. Reads and events are raised again with the
// decorator as the socket.
class NotifyOnDestructionSocketDecorator : public ISocket,
                                           public std::enable_shared_from_this<NotifyOnDestructionSocketDecorator> {
public:
    static std::shared_ptr<NotifyOnDestructionSocketDecorator> CreateNotifyOnDestructionSocketDecorator(
        const std::shared_ptr<ISocket>& socket, const std::shared_ptr<const threading::FutureFactory>& futureFactory,
        const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
        const std::shared_ptr<const event::SingleRegistrationEventHandlerFactory>&
            singleRegistrationEventHandlerFactory);

    NotifyOnDestructionSocketDecorator(const std::shared_ptr<ISocket>& socket,
                                       const std::shared_ptr<const threading::FutureFactory>& futureFactory,
                                       const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                                       const std::shared_ptr<const event::SingleRegistrationEventHandlerFactory>&
                                           singleRegistrationEventHandlerFactory);
    // Closes the wrapped socket and resolves the destruction promise behind the work queued on it.
    ~NotifyOnDestructionSocketDecorator() override;

    NotifyOnDestructionSocketDecorator(const NotifyOnDestructionSocketDecorator&) = delete;
    NotifyOnDestructionSocketDecorator& operator=(const NotifyOnDestructionSocketDecorator&) = delete;

    void Initialize();

    const std::shared_ptr<threading::ISharedFuture<void>>& GetDestructionFuture() const { return destructionFuture_; }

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
    // Tied to the wrapped socket.
    void AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) override;
    std::unique_ptr<disposable::IDisposable> RegisterReadEventHandler(const ReadListenerType& listener) override;

    void Open() override;
    void Close() override;
    bool IsOpen() const override;
    void StartReading() override;
    void StopReading(const StopReadingHandlerType& handler) override;
    std::unique_ptr<disposable::IDisposable> RegisterErrorEventHandler(const ErrorListenerType& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterClosedEventHandler(const ClosedListenerType& listener) override;
    void WriteMultipleData(const std::shared_ptr<IpAddress>& address, Port port, std::vector<memory::Buffer2>&& buffers,
                           WriteMultipleHandlerType&& handler) override;

private:
    void OnSocketRead(const std::shared_ptr<ISocketReaderWriter>& reader, memory::Buffer2&& data,
                      const std::shared_ptr<SenderReceiverSocketAddressPair>& addressPair);
    void OnSocketClosed(const std::shared_ptr<ISocket>& socket);
    void OnSocketError(const int& errorCode, const std::string& errorMessage, const std::shared_ptr<ISocket>& socket);

    const std::shared_ptr<ISocket> socket_;
    const std::shared_ptr<SocketEventTypes::ReadEvent> readEvent_;
    const std::shared_ptr<SocketEventTypes::ErrorEvent> errorEvent_;
    const std::shared_ptr<SocketEventTypes::ClosedEvent> closedEvent_;
    const std::shared_ptr<threading::IPromise<void>> destructionPromise_;
    const std::shared_ptr<threading::ISharedFuture<void>> destructionFuture_;
};

}  // namespace network
}  // namespace tavrin
