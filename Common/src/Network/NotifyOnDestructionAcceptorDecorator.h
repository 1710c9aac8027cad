#pragma once

#include "Common/Event/EventHandler.h"
#include "Common/Network/IAcceptor.h"
#include "Common/Threading/IFuture.h"
#include "Common/Threading/IPromise.h"

#include <memory>

namespace tavrin {
namespace event {
class EventHandlerFactory;
}
namespace threading {
class FutureFactory;
}

namespace network {

// Forwards to an acceptor and lets its owner await its end: releasing the decorator closes the
// acceptor and completes the destruction future on the acceptor's strand. Listeners of its events
// receive the decorator.
class NotifyOnDestructionAcceptorDecorator : public IAcceptor,
                                             public std::enable_shared_from_this<NotifyOnDestructionAcceptorDecorator> {
public:
    static constexpr const char* kPromiseName = "NotifyOnDestructionAcceptorDecorator";

    static std::shared_ptr<NotifyOnDestructionAcceptorDecorator> CreateNotifyOnDestructionAcceptorDecorator(
        const std::shared_ptr<IAcceptor>& acceptor, const std::shared_ptr<threading::FutureFactory>& futureFactory,
        const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory);

    NotifyOnDestructionAcceptorDecorator(const std::shared_ptr<IAcceptor>& acceptor,
                                         const std::shared_ptr<threading::FutureFactory>& futureFactory,
                                         const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory);
    ~NotifyOnDestructionAcceptorDecorator() override;

    std::shared_ptr<threading::IFuture<void>> GetDestructionFuture() const { return destructionFuture_; }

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

    void OnAcceptorStopped(const std::shared_ptr<IAcceptor>& acceptor);
    void OnAcceptorAcceptEvent(const int& errorCode, const std::string& errorMessage,
                               const std::shared_ptr<ISocket>& socket);

private:
    using AcceptEvent = event::EventHandler<const int&, const std::string&, const std::shared_ptr<ISocket>&>;
    using ClosedEvent = event::EventHandler<const std::shared_ptr<IAcceptor>&>;

    void Initialize();

    const std::shared_ptr<IAcceptor> acceptor_;
    const std::shared_ptr<AcceptEvent> acceptEvent_;
    const std::shared_ptr<ClosedEvent> closedEvent_;
    std::shared_ptr<threading::IPromise<void>> destructionPromise_;
    const std::shared_ptr<threading::IFuture<void>> destructionFuture_;
};

}  // namespace network
}  // namespace tavrin
