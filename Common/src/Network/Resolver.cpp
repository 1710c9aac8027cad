/*
 * Resolves host names asynchronously, with a timer of its own for each request. Resolve() records
 * the request in pending_, starts its timer and sends the lookup to the strand; the lookup's
 * result, the time-out and the stop paths then race to Complete(), where the atomic done flag lets
 * one of them run a callback. The timer and lookup handlers hold the request strongly but the
 * resolver weakly, so work in flight does not keep the resolver alive. Stop() ends what is
 * pending, while Close() also leaves the started state and tells the listeners.
 */
#include "Network/Resolver.h"

#include "Common/Environment/ITimer.h"
#include "Common/Environment/TimerFactory.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Network/IpAddress.h"
#include "Common/System/Checks.h"
#include "Common/System/ScopeExit.h"
#include "Environment/TimerManager.h"
#include "Threading/Strand.h"

#include <utility>
#include <vector>

#include <boost/asio/error.hpp>

namespace tavrin {
namespace network {

namespace {

constexpr const char* kTimerName = "Resolver::Resolve Timer";
constexpr const char* kStartLookupDescription = "tavrin::network::Resolver::StartLookup";
constexpr const char* kCancelDescription =
    "virtual std::shared_ptr<tavrin::threading::IFuture<void> > "
    "tavrin::network::Resolver::Stop()";
// This reason and the next end in an open bracket; the code that uses them adds the host and the
// closing one, giving for example "Resolver was stopped trying to resolve [localhost]".
constexpr const char* kStoppedReason = "Resolver was stopped trying to resolve [";
constexpr const char* kGoneReason = "Resolver went out of scope trying to resolve [";

}  // namespace

// Shared by pending_, the timer handler and the lookup handler, so it stays valid until the last
// of them lets go, even after the resolver is gone.
struct Resolver::Request {
    Request(std::string host, SuccessCallbackType success, ErrorCallbackType error)
        : hostName(std::move(host)), onSuccess(std::move(success)), onError(std::move(error)) {}

    const std::string hostName;
    std::atomic<bool> done{false};
    // Taken by the one outcome that wins.
    SuccessCallbackType onSuccess;
    ErrorCallbackType onError;
    std::shared_ptr<environment::ITimer> timer;
};

Resolver::Resolver(const std::shared_ptr<environment::IoService>& ioService,
                   const std::shared_ptr<threading::Strand>& strand,
                   const std::shared_ptr<threading::ThreadFactory>& threadFactory,
                   const std::shared_ptr<const environment::TimerFactory>& timerFactory,
                   const std::shared_ptr<environment::TimerManager>& timerManager,
                   const std::shared_ptr<const disposable::DisposableFactory>& /*disposableFactory*/,
                   const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                   std::unique_ptr<IHostNameLookup> hostNameLookup)
    : ioService_(ioService),
      strand_(strand),
      threadFactory_(threadFactory),
      timerFactory_(timerFactory),
      timerManager_(timerManager),
      disposables_(std::make_shared<disposable::DisposableList>()),
      closedEvent_(eventHandlerFactory->CreateEventHandler<ClosedEvent>()),
      hostNameLookup_(std::move(hostNameLookup)) {
    // There is nothing to start, but the state has to become started here: Resolve() and
    // AddDisposable() do nothing in any other state.
    startStop_.GuardedStart([] {});
}

Resolver::~Resolver() {
    const auto timersGone = timerManager_->GetAllDestructionFutures();
    timerManager_->StopAll();
    // Runs the remaining error callbacks on the destroying thread, before the wait below.
    EndPendingRequests(kGoneReason);
    // Blocks for up to 15000000 microseconds, which is 15 seconds; after that the destruction goes
    // on regardless.
    if (timersGone->WaitFor(kDestructionWait) != threading::FutureStatus::Ready) {
        TAVRIN_DEBUG_ASSERT(
            false, "It took longer than 15 seconds for timers associated with resolver [" << *this << "] to stop.");
    }
}

void Resolver::Print(std::ostream* stream) const {
    *stream << "Resolver[]";
}

void Resolver::Dispatch(std::function<void()>&& work, const char* description) {
    strand_->Dispatch(std::move(work), description);
}

void Resolver::Post(std::function<void()>&& work, const char* description) {
    strand_->Post(std::move(work), description);
}

bool Resolver::RunningInThisThread() const {
    return strand_->RunningInThisThread();
}

bool Resolver::IsThreadSafe() const {
    return true;
}

const void* Resolver::GetDispatcherId() const {
    return strand_->GetDispatcherId();
}

const void* Resolver::GetUnderlyingDispatcherId() const {
    return strand_->GetUnderlyingDispatcherId();
}

void Resolver::Resolve(const std::string& hostName, const std::chrono::microseconds& timeout,
                       const SuccessCallbackType& onSuccess, const ErrorCallbackType& onError) {
    TAVRIN_CHECK(onSuccess && onError, "Both callbacks of a resolve request of [" << hostName << "] are required");
    // Outside the started state the request is dropped without running either callback.
    if (!startStop_.IsStarted()) {
        return;
    }
    const std::weak_ptr<Resolver> weakSelf = shared_from_this();
    auto request = std::make_shared<Request>(hostName, onSuccess, onError);

    auto timer = timerFactory_->CreateTimer(ioService_, timeout, kTimerName);
    std::shared_ptr<environment::ITimer> registered;
    if (!timerManager_->TryRegisterTimer(timer, &registered)) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to register timer [" << *timer << "]");
        registered = timer;
    }
    registered->RegisterTimeoutHandler([weakSelf, request](const std::shared_ptr<environment::ITimer>&) {
        // The lookup goes on in the background; its late result finds the request done.
        Complete(weakSelf, request, [](Request& timedOut) { timedOut.onError(kTimeoutMessage); });
    });
    // The timer and the entry in pending_ must be in place before Start(): a time-out that fires
    // at once runs Complete(), which takes both away.
    request->timer = registered;
    {
        std::lock_guard<std::mutex> lock(pendingMutex_);
        pending_.insert(request);
    }
    registered->Start();

    // The lookup object is not thread-safe: it is started and cancelled on the strand only.
    strand_->Dispatch(
        [weakSelf, request] {
            if (auto self = weakSelf.lock()) {
                self->StartLookup(request);
            }
        },
        kStartLookupDescription);
}

void Resolver::StartLookup(const std::shared_ptr<Request>& request) {
    // The request may have timed out or been stopped while this work waited for the strand; then
    // no lookup is begun.
    if (request->done.load()) {
        return;
    }
    const std::weak_ptr<Resolver> weakSelf = shared_from_this();
    hostNameLookup_->AsyncResolve(request->hostName,
                                  strand_->Wrap(
                                      [weakSelf, request](const boost::system::error_code& error,
                                                          const std::vector<boost::asio::ip::address>& addresses) {
                                          HandleLookup(weakSelf, request, error, addresses);
                                      },
                                      "Wrapped AsyncResolve"));
}

void Resolver::HandleLookup(const std::weak_ptr<Resolver>& weakSelf, const std::shared_ptr<Request>& request,
                            const boost::system::error_code& error,
                            const std::vector<boost::asio::ip::address>& addresses) {
    // Capturing by reference works because Complete() runs the outcome before it returns. The
    // order of the checks matters: a resolver that is gone wins over any error code, and an empty
    // list without an error still counts as a failure.
    Complete(weakSelf, request, [&weakSelf, &error, &addresses](Request& completed) {
        const std::string& host = completed.hostName;
        if (weakSelf.expired()) {
            completed.onError(kGoneReason + host + "]");
        } else if (error == boost::asio::error::operation_aborted) {
            completed.onError(kStoppedReason + host + "]");
        } else if (error) {
            completed.onError("Asio Error [" + error.message() + "] trying to resolve [" + host + "]");
        } else if (addresses.empty()) {
            const std::string message = "Unable to find any addresses to resolve for [" + host + "]";
            TAVRIN_DEBUG_ASSERT(false, message);
            completed.onError(message);
        } else {
            std::vector<std::shared_ptr<IpAddress>> result;
            result.reserve(addresses.size());
            for (const auto& address : addresses) {
                result.push_back(std::make_shared<IpAddress>(address));
            }
            completed.onSuccess(result);
        }
    });
}

void Resolver::Complete(const std::weak_ptr<Resolver>& weakSelf, const std::shared_ptr<Request>& request,
                        const std::function<void(Request&)>& outcome) {
    // exchange() returns the old value: the first caller sees false and goes on, while every later
    // one sees true and leaves, so two callers arriving together still yield one callback.
    if (request->done.exchange(true)) {
        return;
    }
    // The lock covers only the erase and is released before self, which may be the last reference
    // and would then run the destructor, where the same mutex is taken again.
    if (auto self = weakSelf.lock()) {
        std::lock_guard<std::mutex> lock(self->pendingMutex_);
        self->pending_.erase(request);
    }
    // Releasing the timer also ends the cycle through its handler, which holds the request.
    if (auto timer = std::move(request->timer)) {
        timer->Stop();
    }
    // Runs without pendingMutex_, so a callback that makes a new request does not deadlock on it.
    outcome(*request);
    // Clearing the callbacks frees what they captured, even while a late lookup still holds the
    // request.
    request->onSuccess = nullptr;
    request->onError = nullptr;
}

void Resolver::EndPendingRequests(const char* reason) {
    std::unordered_set<std::shared_ptr<Request>> pending;
    {
        // Swapping the set out keeps the lock short and lets callbacks add requests without
        // disturbing the loop; the empty weak pointer below makes Complete() skip the erase, as
        // nothing is left to remove.
        std::lock_guard<std::mutex> lock(pendingMutex_);
        pending.swap(pending_);
    }
    for (const auto& request : pending) {
        Complete(std::weak_ptr<Resolver>(), request,
                 [reason](Request& ended) { ended.onError(reason + ended.hostName + "]"); });
    }
}

std::shared_ptr<threading::IFuture<void>> Resolver::Stop() {
    // Close() calls this from within its guarded stop, so the stopping state has to pass as well
    // as the started one.
    if (!startStop_.IsStarted() && !startStop_.IsStopping()) {
        return GetDestructionFuture();
    }
    const std::weak_ptr<Resolver> weakSelf = shared_from_this();
    timerManager_->StopAll();
    // Ended before the cancel is sent, so the aborted lookups that follow find their requests done
    // and report nothing more.
    EndPendingRequests(kStoppedReason);
    strand_->Dispatch(
        [weakSelf] {
            if (auto self = weakSelf.lock()) {
                self->hostNameLookup_->Cancel();
            }
        },
        kCancelDescription);
    return GetDestructionFuture();
}

void Resolver::Close() {
    // Keeps the resolver alive while the listeners run, even if one of them drops the last outside
    // reference.
    const std::shared_ptr<IResolver> self = shared_from_this();
    startStop_.GuardedStop([this, &self] {
        Stop();
        closedEvent_->Trigger(self);
    });
}

void Resolver::AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) {
    // In any other state the disposable is not kept: the argument is destroyed when the call ends.
    if (startStop_.IsStarted()) {
        disposables_->AddDisposable(std::move(disposable));
    }
}

std::shared_ptr<IResolver> Resolver::Unwrap() {
    return shared_from_this();
}

std::shared_ptr<threading::IFuture<void>> Resolver::GetDestructionFuture() const {
    return timerManager_->GetAllDestructionFutures();
}

std::unique_ptr<disposable::IDisposable> Resolver::RegisterClosedEventHandler(const ClosedListenerType& listener) {
    return closedEvent_->AddListener(listener, std::string());
}

}  // namespace network
}  // namespace tavrin
