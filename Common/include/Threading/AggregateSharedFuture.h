#pragma once

#include "Common/Container/ThreadsafeList.h"
#include "Common/Threading/AggregateFutureUtilities.h"
#include "Common/Threading/FutureFactory.h"
#include "Common/Threading/IFuture.h"
#include "Common/Threading/IUniqueFuture.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace tavrin {
namespace threading {

// Stands for several futures at once: settled when the last of them is. Every operation walks the
// futures in the order given.
template <typename T>
class AggregateSharedFuture : public IFuture<T> {
public:
    AggregateSharedFuture(std::shared_ptr<AggregateFutureUtilities> utilities,
                          std::shared_ptr<const FutureFactory> futureFactory,
                          std::vector<std::shared_ptr<IFuture<T>>> futures)
        : utilities_(std::move(utilities)), futureFactory_(std::move(futureFactory)), futures_(std::move(futures)) {}

    // Calls the visitor once per future; the first failure ends the walk.
    void Visit(const ResultVisitor<T>& visitor) override {
        for (const auto& future : futures_) {
            future->Visit(visitor);
        }
    }

    void MoveVisit(const MoveResultVisitor<T>& visitor) override {
        for (const auto& future : futures_) {
            future->MoveVisit(visitor);
        }
    }

    void Wait() override {
        for (const auto& future : futures_) {
            future->Wait();
        }
    }

    // The whole call waits at most the time-out, split among the futures in turn.
    FutureStatus WaitFor(const std::chrono::microseconds& timeout) override {
        std::chrono::microseconds remaining = timeout;
        for (const auto& future : futures_) {
            const auto start = utilities_->Now();
            if (future->WaitFor(remaining) == FutureStatus::Timeout) {
                return FutureStatus::Timeout;
            }
            remaining = std::max(std::chrono::microseconds(0), remaining - (utilities_->Now() - start));
        }
        return FutureStatus::Ready;
    }

    // Invoked once, on the thread that settles the last future, or at once when all are settled.
    void AddContinuation(const std::weak_ptr<IFutureContinuation>& continuation) override {
        const std::shared_ptr<IFutureContinuation> alive = continuation.lock();
        if (!alive) {
            return;
        }
        if (futures_.empty()) {
            alive->Invoke();
            return;
        }
        const auto counting = futureFactory_->CreateCountingContinuations(futures_.size(), alive);
        for (size_t index = 0; index < futures_.size(); ++index) {
            const std::shared_ptr<IFutureContinuation> count = counting[index];
            continuationFutures_.PushFront(internal::ContinuationsHelper<T>::MakeVoidContinuationUniqueFuture(
                futures_[index], [count](const IFuture<T>&, const std::shared_ptr<IPromise<void>>& promise) {
                    count->Invoke();
                    promise->Resolve();
                }));
        }
    }

    const FutureFactory& GetFutureFactory() const override { return *futureFactory_; }

    void Print(std::ostream* stream) const override {
        *stream << "AggregateSharedFuture[";
        const char* separator = "";
        for (const auto& future : futures_) {
            *stream << separator << *future;
            separator = ", ";
        }
        *stream << "]";
    }

private:
    const std::shared_ptr<AggregateFutureUtilities> utilities_;
    const std::shared_ptr<const FutureFactory> futureFactory_;
    const std::vector<std::shared_ptr<IFuture<T>>> futures_;
    container::ThreadsafeList<std::unique_ptr<IUniqueFuture<void>>> continuationFutures_;
};

}  // namespace threading
}  // namespace tavrin
