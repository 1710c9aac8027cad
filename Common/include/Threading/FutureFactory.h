#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Environment/ITimeProvider.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Threading/AggregateFutureUtilities.h"
#include "Common/Threading/FutureContinuation.h"
#include "Common/Threading/IFuture.h"
#include "Common/Threading/IFutureContinuation.h"
#include "Common/Threading/IPromise.h"
#include "Common/Threading/IUniqueFuture.h"
#include "Common/Threading/Promise.h"
#include "Common/Threading/PromiseResolvedOrFailedNotifier.h"
#include "Common/Threading/UniqueFutureWithContinuation.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace threading {

template <typename T>
class AggregateSharedFuture;
template <typename F>
class FutureProvider;

// The one object from which every promise of the system is created; also chains work onto futures.
// Always owned by a shared pointer; holds no mutable state, so any thread may use it.
class FutureFactory : public std::enable_shared_from_this<FutureFactory> {
public:
    template <typename TIn, typename TOut>
    using ContinuationFunction = std::function<void(const IFuture<TIn>&, const std::shared_ptr<IPromise<TOut>>&)>;

    FutureFactory(std::shared_ptr<const disposable::DisposableFactory> disposableFactory,
                  std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory,
                  std::shared_ptr<const environment::ITimeProvider> timeProvider);

    template <typename T>
    std::shared_ptr<IPromise<T>> CreatePromise(const std::string& name) const {
        auto notifier = std::make_shared<PromiseResolvedOrFailedNotifier>(
            disposableFactory_,
            eventHandlerFactory_->CreateEventHandler<PromiseResolvedOrFailedNotifier::SettledEvent>());
        return std::make_shared<Promise<T>>(name, notifier, shared_from_this(), disposableFactory_);
    }

    // count continuations that together invoke the target once, at the count-th invocation.
    std::vector<std::shared_ptr<IFutureContinuation>> CreateCountingContinuations(
        std::size_t count, const std::shared_ptr<IFutureContinuation>& continuation) const;

    // A continuation that calls fn with the future and the promise; if fn throws, the promise is
    // failed with that exception. It keeps the future alive until it is destroyed.
    template <typename TIn, typename TOut>
    std::shared_ptr<IFutureContinuation> CreateContinuation(ContinuationFunction<TIn, TOut> fn,
                                                            std::shared_ptr<IPromise<TOut>> promise,
                                                            std::shared_ptr<IFuture<TIn>> future) const {
        auto disposableFactory = disposableFactory_;
        return std::make_shared<FutureContinuation>(
            [fn = std::move(fn), promise = std::move(promise), future = std::move(future), disposableFactory]() {
                try {
                    fn(*future, promise);
                } catch (...) {
                    promise->Fail(std::current_exception());
                }
                return disposableFactory->CreateAllDisposable([future] {});
            });
    }

    // A future for all the futures: settled when the last of them is.
    template <typename T>
    std::shared_ptr<IFuture<T>> Aggregate(const std::vector<std::shared_ptr<IFuture<T>>>& futures) const {
        return std::make_shared<AggregateSharedFuture<T>>(aggregateFutureUtilities_, shared_from_this(), futures);
    }

    // A slot for a future that does not exist yet.
    template <typename F>
    std::shared_ptr<FutureProvider<F>> CreateFutureProvider() const {
        return std::make_shared<FutureProvider<F>>(timeProvider_);
    }

private:
    const std::shared_ptr<AggregateFutureUtilities> aggregateFutureUtilities_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
};

namespace internal {

template <typename T>
struct ContinuationsHelper;

template <>
struct ContinuationsHelper<void> {
    // Chains fn onto the future: the returned future is settled by whatever fn does with its
    // promise, and keeps the continuation alive.
    static std::unique_ptr<IUniqueFuture<void>> MakeVoidContinuationUniqueFuture(
        const std::shared_ptr<IFuture<void>>& future, FutureFactory::ContinuationFunction<void, void> fn) {
        const FutureFactory& factory = future->GetFutureFactory();
        auto promise = factory.CreatePromise<void>("");
        auto resultFuture = promise->GetFuture();
        auto continuation = factory.CreateContinuation<void, void>(std::move(fn), promise, future);
        future->AddContinuation(continuation);
        return std::make_unique<UniqueFutureWithContinuation<void>>(std::move(resultFuture), std::move(continuation));
    }
};

}  // namespace internal
}  // namespace threading
}  // namespace tavrin

#include "Common/Threading/AggregateSharedFuture.h"
#include "Common/Threading/FutureProvider.h"
