#pragma once

#include "Common/Event/EventHandler.h"
#include "Common/Network/IResolver.h"
#include "Common/Threading/IPromise.h"

#include <chrono>
#include <memory>

namespace tavrin {
namespace event {
class EventHandlerFactory;
}
namespace threading {
class FutureFactory;
}

namespace network {

// Forwards to a resolver and lets its owner await its end: releasing the decorator closes the
// resolver, waits a bounded time for its timers, and then completes the destruction future on the
// resolver's strand. Closed-event listeners receive the decorator.
class NotifyOnDestructionResolverDecorator : public IResolver,
                                             public std::enable_shared_from_this<NotifyOnDestructionResolverDecorator> {
public:
    static constexpr const char* kPromiseName = "NotifyOnDestructionResolverDecorator";
    static constexpr std::chrono::microseconds kDestructionWait{15000000};

    static std::shared_ptr<NotifyOnDestructionResolverDecorator> CreateNotifyOnDestructionResolverDecorator(
        const std::shared_ptr<IResolver>& resolver, const std::shared_ptr<threading::FutureFactory>& futureFactory,
        const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory);

    NotifyOnDestructionResolverDecorator(const std::shared_ptr<IResolver>& resolver,
                                         const std::shared_ptr<threading::FutureFactory>& futureFactory,
                                         const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory);
    ~NotifyOnDestructionResolverDecorator() override;

    void Print(std::ostream* stream) const override;
    void Dispatch(std::function<void()>&& work, const char* description) override;
    void Post(std::function<void()>&& work, const char* description) override;
    bool RunningInThisThread() const override;
    bool IsThreadSafe() const override;
    const void* GetDispatcherId() const override;
    const void* GetUnderlyingDispatcherId() const override;

    void Resolve(const std::string& hostName, const std::chrono::microseconds& timeout,
                 const SuccessCallbackType& onSuccess, const ErrorCallbackType& onError) override;
    void Close() override;
    std::shared_ptr<threading::IFuture<void>> Stop() override;
    void AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) override;
    std::shared_ptr<IResolver> Unwrap() override;
    std::shared_ptr<threading::IFuture<void>> GetDestructionFuture() const override;
    std::unique_ptr<disposable::IDisposable> RegisterClosedEventHandler(const ClosedListenerType& listener) override;

    void OnResolverStopped(const std::shared_ptr<IResolver>& resolver);

private:
    using ClosedEvent = event::EventHandler<const std::shared_ptr<IResolver>&>;

    void Initialize();

    const std::shared_ptr<IResolver> resolver_;
    const std::shared_ptr<ClosedEvent> closedEvent_;
    std::shared_ptr<threading::IPromise<void>> destructionPromise_;
    const std::shared_ptr<threading::IFuture<void>> destructionFuture_;
};

}  // namespace network
}  // namespace tavrin
