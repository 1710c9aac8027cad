/*
 * Implements the producing side of a one-time result and hands out the one future for it. Resolve
 * and Fail both go through Settle, where an atomic flag picks a single winner among concurrent
 * callers. The winner stores its value or exception in the shared state, then triggers the
 * notifier, which runs the registered continuations on the winner's thread. The base holds all of
 * this, and the Promise templates add only Resolve, with or without a value.
 */
#pragma once

#include "Common/System/Checks.h"
#include "Common/Threading/FutureState.h"
#include "Common/Threading/IPromise.h"
#include "Common/Threading/PromiseResolvedOrFailedNotifier.h"
#include "Common/Threading/UniqueFuture.h"

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include <boost/type_index.hpp>

namespace tavrin {
namespace threading {

template <typename T>
std::string FutureTypeName() {
    return boost::typeindex::type_id<T>().pretty_name();
}

// Declared ahead because PromiseBase names it in its base list, which makes shared_from_this()
// return the full promise type.
template <typename T>
class Promise;

template <typename T>
class PromiseBase : public IPromise<T>, public std::enable_shared_from_this<Promise<T>> {
public:
    PromiseBase(const std::string& name, const std::shared_ptr<PromiseResolvedOrFailedNotifier>& notifier,
                const std::shared_ptr<const FutureFactory>& futureFactory,
                const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory)
        : name_(name),
          notifier_(notifier),
          futureFactory_(futureFactory),
          disposableFactory_(disposableFactory),
          state_(std::make_shared<FutureState<T>>()) {}

    // A null pointer is replaced by a runtime_error, so a stored failure has an exception to
    // rethrow.
    void Fail(const std::exception_ptr& failure) override {
        Settle([&] {
            return state_->SetFailure(
                failure ? failure : std::make_exception_ptr(std::runtime_error("Promise failed without an exception")));
        });
    }

    void Fail(const std::string& text) override { Fail(std::make_exception_ptr(std::runtime_error(text))); }

    // A shared_ptr must already own the promise, since shared_from_this() depends on it. The
    // exchange lets only one of two racing calls pass the check.
    std::unique_ptr<IUniqueFuture<T>> GetFuture() override {
        TAVRIN_CHECK(!futureRetrieved_.exchange(true), "GetFuture can only be called once on a promise");
        return std::make_unique<UniqueFuture<T>>(disposableFactory_, this->shared_from_this());
    }

    void Print(std::ostream* stream) const override {
        *stream << "Promise<" << FutureTypeName<T>() << ">[[" << name_
                << "], ResolvedOrFailed=" << notifier_->IsResolvedOrFailed() << "]";
    }

    const std::shared_ptr<PromiseResolvedOrFailedNotifier>& GetNotifier() const { return notifier_; }
    const FutureFactory& GetFutureFactory() const { return *futureFactory_; }
    const std::shared_ptr<FutureState<T>>& GetState() const { return state_; }

protected:
    // Only the first settling attempt stores a result and runs the continuations.
    template <typename Store>
    void Settle(Store store) {
        if (settled_.exchange(true)) {
            return;
        }
        store();
        // Must follow the store: continuations run inside this call and need the result in place.
        notifier_->NotifyResolvedOrFailed();
    }

    const std::shared_ptr<FutureState<T>>& State() const { return state_; }

private:
    const std::string name_;
    const std::shared_ptr<PromiseResolvedOrFailedNotifier> notifier_;
    const std::shared_ptr<const FutureFactory> futureFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<FutureState<T>> state_;
    std::atomic<bool> futureRetrieved_{false};
    // Set before the result is stored, so it means claimed, not finished; IsResolvedOrFailed on
    // the notifier tells when the promise is settled.
    std::atomic<bool> settled_{false};
};

// Settled at most once, by Resolve or Fail; later attempts are ignored without a report. Only
// FutureFactory::CreatePromise makes promises.
template <typename T>
class Promise : public PromiseBase<T> {
public:
    using PromiseBase<T>::PromiseBase;

    void Resolve(T value) override {
        // The value is moved only if this call wins; otherwise it is discarded with the parameter.
        this->Settle([&] { return this->State()->SetValue(std::move(value)); });
    }
};

template <>
class Promise<void> : public PromiseBase<void> {
public:
    using PromiseBase<void>::PromiseBase;

    void Resolve() override {
        Settle([&] { return State()->SetValue(); });
    }
};

}  // namespace threading
}  // namespace tavrin
