/*
 * Pairs a unique future with the continuation behind it and passes each operation on to the inner
 * future. The inner future alone tracks whether the value was taken or shared. Sharing is the one
 * call that builds something new: it wraps the inner future's shared form together with the same
 * continuation.
 */
#pragma once

#include "Common/Threading/IUniqueFuture.h"
#include "Common/Threading/SharedFutureWithContinuation.h"

#include <memory>
#include <utility>

namespace tavrin {
namespace threading {

template <typename T>
std::string FutureTypeName();

// A future that owns the continuation which will settle it: futures hold continuations only
// weakly, so the product of a continuation keeps it alive exactly as long as itself.
template <typename T>
class UniqueFutureWithContinuation : public IUniqueFuture<T> {
public:
    UniqueFutureWithContinuation(std::unique_ptr<IUniqueFuture<T>> inner,
                                 std::shared_ptr<IFutureContinuation> continuation)
        : inner_(std::move(inner)), continuation_(std::move(continuation)) {}

    T Get() override { return inner_->Get(); }
    // The continuation pointer is copied, not moved, so this object and the shared one both own it
    // and either may go first.
    std::shared_ptr<ISharedFuture<T>> Share() override {
        return std::make_shared<SharedFutureWithContinuation<T>>(inner_->Share(), continuation_);
    }
    void Visit(const ResultVisitor<T>& visitor) override { inner_->Visit(visitor); }
    void MoveVisit(const MoveResultVisitor<T>& visitor) override { inner_->MoveVisit(visitor); }
    void Wait() override { inner_->Wait(); }
    FutureStatus WaitFor(const std::chrono::microseconds& timeout) override { return inner_->WaitFor(timeout); }
    // The argument follows this future's result. It is not continuation_, and nothing here keeps
    // it alive.
    void AddContinuation(const std::weak_ptr<IFutureContinuation>& continuation) override {
        inner_->AddContinuation(continuation);
    }
    const FutureFactory& GetFutureFactory() const override { return inner_->GetFutureFactory(); }

    void Print(std::ostream* stream) const override {
        *stream << "UniqueFutureWithContinuation<" << FutureTypeName<T>() << ">[" << *inner_ << "]";
    }

private:
    const std::unique_ptr<IUniqueFuture<T>> inner_;
    const std::shared_ptr<IFutureContinuation> continuation_;
};

}  // namespace threading
}  // namespace tavrin
