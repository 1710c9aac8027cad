/*
 * Pairs a shared future with the continuation behind it and passes each operation on to the inner
 * future. The wrapper adds no state, locking or checks of its own, so what a call allows or
 * refuses is decided by the inner future. Only Print adds something, wrapping its own name around
 * the inner text.
 */
#pragma once

#include "Common/Threading/ISharedFuture.h"

#include <memory>
#include <utility>

namespace tavrin {
namespace threading {

template <typename T>
std::string FutureTypeName();

// The shared form of UniqueFutureWithContinuation: keeps the continuation alive with the future.
template <typename T>
class SharedFutureWithContinuation : public ISharedFuture<T> {
public:
    SharedFutureWithContinuation(std::shared_ptr<ISharedFuture<T>> inner,
                                 std::shared_ptr<IFutureContinuation> continuation)
        : inner_(std::move(inner)), continuation_(std::move(continuation)) {}

    typename ISharedFuture<T>::GetResultType Get() const override { return inner_->Get(); }
    void Visit(const ResultVisitor<T>& visitor) override { inner_->Visit(visitor); }
    // Refused when the inner future is a plain SharedFuture.
    void MoveVisit(const MoveResultVisitor<T>& visitor) override { inner_->MoveVisit(visitor); }
    void Wait() override { inner_->Wait(); }
    FutureStatus WaitFor(const std::chrono::microseconds& timeout) override { return inner_->WaitFor(timeout); }
    void AddContinuation(const std::weak_ptr<IFutureContinuation>& continuation) override {
        inner_->AddContinuation(continuation);
    }
    const FutureFactory& GetFutureFactory() const override { return inner_->GetFutureFactory(); }

    void Print(std::ostream* stream) const override {
        *stream << "SharedFutureWithContinuation<" << FutureTypeName<T>() << ">[" << *inner_ << "]";
    }

private:
    const std::shared_ptr<ISharedFuture<T>> inner_;
    // Never called from here, only owned. Declared last, so it is released before the inner
    // future.
    const std::shared_ptr<IFutureContinuation> continuation_;
};

}  // namespace threading
}  // namespace tavrin
