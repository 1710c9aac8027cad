#pragma once

#include "Network/ISocket.h"
#include "Threading/IFuture.h"
#include "Threading/IPromise.h"

#include <memory>

namespace tavrin {
namespace event {
class EventHandlerFactory;
class SingleRegistrationEventHandlerFactory;
}  // namespace event
namespace threading {
class FutureFactory;
}

namespace network {

// Owns a socket and forwards to it; releasing the decorator closes the socket, and the destruction
// future completes once the socket's dispatcher has run past that close.
class NotifyOnDestructionSocketDecorator : public ISocket,
                                           public std::enable_shared_from_this<NotifyOnDestructionSocketDecorator> {
public:
    static constexpr const char* kPromiseName = "NotifyOnDestructionSocketDecorator";

    static std::shared_ptr<NotifyOnDestructionSocketDecorator> CreateNotifyOnDestructionSocketDecorator(
        const std::shared_ptr<ISocket>& socket, const std::shared_ptr<threading::FutureFactory>& futureFactory,
        const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
        const std::shared_ptr<const event::SingleRegistrationEventHandlerFactory>&
            singleRegistrationEventHandlerFactory);

    NotifyOnDestructionSocketDecorator(const std::shared_ptr<ISocket>& socket,
                                       const std::shared_ptr<threading::FutureFactory>& futureFactory);
    ~NotifyOnDestructionSocketDecorator() override;

    std::shared_ptr<threading::IFuture<void>> GetDestructionFuture() const { return destructionFuture_; }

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
    void WriteMultipleData(const std::shared_ptr<IpAddress>& address, Port port, std::vector<memory::Buffer2>&& buffers,
                           WriteMultipleHandlerType&& handler) override;

private:
    const std::shared_ptr<ISocket> socket_;
    std::shared_ptr<threading::IPromise<void>> destructionPromise_;
    const std::shared_ptr<threading::IFuture<void>> destructionFuture_;
};

}  // namespace network
}  // namespace tavrin
