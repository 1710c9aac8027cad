#pragma once

#include "Common/Disposable/DisposableList.h"
#include "Common/Event/EventHandler.h"
#include "Common/Network/IHostNameLookup.h"
#include "Common/Network/IResolver.h"
#include "Common/Threading/SafeStartStop.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>

namespace tavrin {
namespace disposable {
class DisposableFactory;
}
namespace environment {
class ITimer;
class IoService;
class TimerFactory;
class TimerManager;
}  // namespace environment
namespace event {
class EventHandlerFactory;
}
namespace threading {
class Strand;
class ThreadFactory;
}  // namespace threading

namespace network {

// Resolves host names on one loop. Every request made while the resolver is open ends in exactly
// one callback: its lookup's result, its own time-out (which ends that request alone), or the
// resolver being stopped, closed or destroyed. Callbacks run on the resolver's strand, the
// request's timer strand, or the thread that stops or releases the resolver.
class Resolver : public IResolver, public std::enable_shared_from_this<Resolver> {
public:
    static constexpr const char* kTimeoutMessage = "Timeout trying to resolve";
    static constexpr std::chrono::microseconds kDestructionWait{15000000};

    Resolver(const std::shared_ptr<environment::IoService>& ioService, const std::shared_ptr<threading::Strand>& strand,
             const std::shared_ptr<threading::ThreadFactory>& threadFactory,
             const std::shared_ptr<const environment::TimerFactory>& timerFactory,
             const std::shared_ptr<environment::TimerManager>& timerManager,
             const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
             const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
             std::unique_ptr<IHostNameLookup> hostNameLookup);
    ~Resolver() override;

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

private:
    struct Request;
    using ClosedEvent = event::EventHandler<const std::shared_ptr<IResolver>&>;

    // Runs the outcome once per request, whichever of lookup, time-out and stop comes first.
    static void Complete(const std::weak_ptr<Resolver>& weakSelf, const std::shared_ptr<Request>& request,
                         const std::function<void(Request&)>& outcome);
    static void HandleLookup(const std::weak_ptr<Resolver>& weakSelf, const std::shared_ptr<Request>& request,
                             const boost::system::error_code& error,
                             const std::vector<boost::asio::ip::address>& addresses);
    void StartLookup(const std::shared_ptr<Request>& request);
    // Ends every pending request with an error that names the host.
    void EndPendingRequests(const char* reason);

    const std::shared_ptr<environment::IoService> ioService_;
    const std::shared_ptr<threading::Strand> strand_;
    const std::shared_ptr<threading::ThreadFactory> threadFactory_;
    const std::shared_ptr<const environment::TimerFactory> timerFactory_;
    const std::shared_ptr<environment::TimerManager> timerManager_;
    const std::shared_ptr<disposable::DisposableList> disposables_;
    const std::shared_ptr<ClosedEvent> closedEvent_;
    // Used on the strand only.
    const std::unique_ptr<IHostNameLookup> hostNameLookup_;
    threading::SafeStartStop startStop_;
    std::mutex pendingMutex_;
    std::unordered_set<std::shared_ptr<Request>> pending_;
};

}  // namespace network
}  // namespace tavrin
