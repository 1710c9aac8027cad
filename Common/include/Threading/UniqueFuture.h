/*
 * Gives one-time access to a promise's result and guards it with a validity flag. Get, both visits
 * and Share use up the flag before they touch the promise, while Wait and WaitFor only check it.
 * Continuations follow a separate flag, so adding one neither needs nor ends validity. The mutex
 * covers the flags and the registration, and is released before the promise is called.
 */
#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/IDisposable.h"
#include "Common/System/Checks.h"
#include "Common/Threading/IUniqueFuture.h"
#include "Common/Threading/PromiseResolvedOrFailedNotifier.h"
#include "Common/Threading/SharedFuture.h"

#include <memory>
#include <mutex>
#include <utility>

namespace tavrin {
namespace threading {

template <typename T>
class Promise;

template <typename T>
std::string FutureTypeName();

// The one future of a promise. Valid until its value is taken (Get, Visit, MoveVisit) or it is
// shared. Takes one continuation in its life.
template <typename T>
class UniqueFuture : public IUniqueFuture<T> {
public:
    UniqueFuture(std::shared_ptr<const disposable::DisposableFactory> disposableFactory,
                 std::shared_ptr<Promise<T>> promise)
        : disposableFactory_(std::move(disposableFactory)), promise_(std::move(promise)) {}

    // Ends the continuation's registration first, so it is no longer called.
    ~UniqueFuture() override {
        // Declared outside the locked block, so the registration is destroyed after the mutex is
        // released; a disposal that came back to this future under the lock would deadlock.
        std::unique_ptr<disposable::IDisposable> registration;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            registration = std::move(registration_);
        }
    }

    // The future is spent before the value is taken: of two threads calling at once only one
    // reaches Take(), and if that throws, a second Get is still refused.
    T Get() override {
        Invalidate("Get can only be called once on a unique future");
        return promise_->GetState()->Take();
    }

    void Visit(const ResultVisitor<T>& visitor) override {
        if constexpr (std::is_void<T>::value) {
            Get();
            visitor();
        } else {
            // Lives only until the visitor returns, so the visitor must not keep a reference to
            // it.
            const T value = Get();
            visitor(value);
        }
    }

    void MoveVisit(const MoveResultVisitor<T>& visitor) override {
        if constexpr (std::is_void<T>::value) {
            Get();
            visitor();
        } else {
            // Passes the result as a temporary, which the visitor may move from.
            visitor(Get());
        }
    }

    void Wait() override {
        CheckValid("Attempting to call Wait on invalid future");
        // The mutex is free again here, so a long wait does not block other calls.
        promise_->GetState()->Wait();
    }

    FutureStatus WaitFor(const std::chrono::microseconds& timeout) override {
        CheckValid("Attempting to call WaitFor on invalid future");
        return promise_->GetState()->WaitFor(timeout);
    }

    // The new future reads the same promise. A continuation added earlier is not handed over: its
    // registration stays here and ends with this object.
    std::shared_ptr<ISharedFuture<T>> Share() override {
        Invalidate("Attempting to share an invalid future, which could be due to having already been shared before");
        return std::make_shared<SharedFuture<T>>(promise_);
    }

    void AddContinuation(const std::weak_ptr<IFutureContinuation>& continuation) override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            TAVRIN_CHECK(!continuationAdded_, "Unique future can only accept one continuation");
            // Set before registering, so a second call is refused even while the first is still
            // under way.
            continuationAdded_ = true;
        }
        // Registered without the future's lock: a settled promise runs the continuation right here.
        auto registration = promise_->GetNotifier()->CallWhenResolvedOrFailed(
            PromiseResolvedOrFailedNotifier::MakeContinuationListener(continuation));
        std::lock_guard<std::mutex> lock(mutex_);
        registration_ = std::move(registration);
    }

    const FutureFactory& GetFutureFactory() const override { return promise_->GetFutureFactory(); }

    void Print(std::ostream* stream) const override {
        *stream << "UniqueFuture<" << FutureTypeName<T>() << ">[" << *promise_ << "]";
    }

private:
    void CheckValid(const char* message) {
        std::lock_guard<std::mutex> lock(mutex_);
        TAVRIN_CHECK(valid_, message);
    }

    // Check and change share one lock, so only one caller can win. After Share(), for example,
    // valid_ is false and Get() fails with its own message.
    void Invalidate(const char* message) {
        std::lock_guard<std::mutex> lock(mutex_);
        TAVRIN_CHECK(valid_, message);
        valid_ = false;
    }

    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<Promise<T>> promise_;
    std::mutex mutex_;
    bool valid_ = true;
    bool continuationAdded_ = false;
    std::unique_ptr<disposable::IDisposable> registration_;
};

}  // namespace threading
}  // namespace tavrin
