/*
 * Reads a promise's result through the promise itself: values and waits come from its state,
 * continuations go to its notifier. Holding the promise by shared pointer keeps that state alive
 * for as long as a holder remains. No call marks the future as spent, so reads can repeat; the
 * only thing the object gathers is the list of registrations.
 */
#pragma once

#include "Common/Disposable/DisposableList.h"
#include "Common/System/Checks.h"
#include "Common/Threading/ISharedFuture.h"
#include "Common/Threading/PromiseResolvedOrFailedNotifier.h"

#include <memory>
#include <type_traits>
#include <utility>

namespace tavrin {
namespace threading {

template <typename T>
class Promise;

template <typename T>
std::string FutureTypeName();

// A future that many holders read, any number of times, from any thread. Takes any number of
// continuations; destroying it ends their registrations, the most recent first.
template <typename T>
class SharedFuture : public ISharedFuture<T> {
public:
    explicit SharedFuture(std::shared_ptr<Promise<T>> promise) : promise_(std::move(promise)) {}

    ~SharedFuture() override { registrations_.Dispose(); }

    typename ISharedFuture<T>::GetResultType Get() const override { return promise_->GetState()->Get(); }

    // Get() runs before the visitor in both branches, so if it throws, the visitor is not called.
    void Visit(const ResultVisitor<T>& visitor) override {
        if constexpr (std::is_void<T>::value) {
            Get();
            visitor();
        } else {
            visitor(Get());
        }
    }

    // Moving the value out would empty it for the other holders, so this is refused even when one
    // holder is left.
    void MoveVisit(const MoveResultVisitor<T>& /*visitor*/) override {
        TAVRIN_FAIL("Move result visitor is not supported by shared future");
    }

    void Wait() override { promise_->GetState()->Wait(); }

    FutureStatus WaitFor(const std::chrono::microseconds& timeout) override {
        return promise_->GetState()->WaitFor(timeout);
    }

    // Adding the same continuation twice registers it twice.
    void AddContinuation(const std::weak_ptr<IFutureContinuation>& continuation) override {
        registrations_.AddDisposable(promise_->GetNotifier()->CallWhenResolvedOrFailed(
            PromiseResolvedOrFailedNotifier::MakeContinuationListener(continuation)));
    }

    const FutureFactory& GetFutureFactory() const override { return promise_->GetFutureFactory(); }

    void Print(std::ostream* stream) const override {
        *stream << "SharedFuture<" << FutureTypeName<T>() << ">[" << *promise_ << "]";
    }

private:
    const std::shared_ptr<Promise<T>> promise_;
    disposable::DisposableList registrations_;
};

}  // namespace threading
}  // namespace tavrin
