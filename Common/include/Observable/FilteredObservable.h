/*
 * Drops the values of a source that a predicate rejects. Each Subscribe builds a proxy that holds
 * the client's subscriber, a copy of the predicate and the upstream subscription. Events travel
 * from the source into the proxy and on to the subscriber, and the returned handle is built from
 * the proxy and its downstream adapter, through which delivery can be cut off.
 */
#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/IWrappableInDisposable.h"
#include "Common/Observable/IObservable.h"
#include "Common/Observable/Internal/DownstreamSubscriber.h"
#include "Common/Observable/Internal/SubscriptionHandle.h"

#include <memory>
#include <utility>

namespace tavrin {
namespace observable {

// Passes on the values that the predicate accepts; terminal events pass unchanged. Each subscription calls its
// own copy of the predicate, so a stateful predicate keeps separate state per subscriber.
template <typename Predicate, typename ObservableType, typename ErrorType>
class FilteredObservable : public IObservable<ObservableType, ErrorType> {
public:
    using SourcePointer = std::shared_ptr<IObservable<ObservableType, ErrorType>>;

    FilteredObservable(const Predicate& predicate, const SourcePointer& source,
                       const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                       const std::shared_ptr<const ObservableUtilities>& utilities)
        : utilities_(utilities), disposableFactory_(disposableFactory), source_(source), predicate_(predicate) {}

    std::unique_ptr<disposable::IDisposable> Subscribe(Subscriber<ObservableType, ErrorType>&& subscriber) override {
        // The source is already subscribed when this returns, so a source that emits during
        // Subscribe reaches the client before the client has its handle.
        const auto proxy = SubscriberProxy::CreateSubscriberProxy(source_, std::move(subscriber), predicate_);
        return internal::SubscriptionHandle<ObservableType, ErrorType>::Create(proxy->GetDownstreamAdapter(), proxy);
    }

    const std::shared_ptr<const ObservableUtilities>& GetUtilities() const override { return utilities_; }

    class SubscriberProxy : public disposable::IWrappableInDisposable,
                            public std::enable_shared_from_this<SubscriberProxy> {
    public:
        SubscriberProxy(Subscriber<ObservableType, ErrorType>&& subscriber, const Predicate& predicate)
            : subscriber_(std::move(subscriber)), predicate_(predicate) {}

        // Construction and subscribing are separate steps because shared_from_this works only once
        // a shared pointer owns the proxy, which is not yet so in the constructor.
        static std::shared_ptr<SubscriberProxy> CreateSubscriberProxy(
            const SourcePointer& source, Subscriber<ObservableType, ErrorType>&& subscriber,
            const Predicate& predicate) {
            auto proxy = std::make_shared<SubscriberProxy>(std::move(subscriber), predicate);
            proxy->Initialize(source);
            return proxy;
        }

        void Initialize(const SourcePointer& source) {
            // The proxy owns the upstream subscription, so the upstream gets only a weak pointer
            // back; a strong one could form a cycle that keeps both alive.
            const std::weak_ptr<SubscriberProxy> self = this->shared_from_this();
            upstream_ = source->Subscribe(Subscriber<ObservableType, ErrorType>(
                self, &SubscriberProxy::OnNext, &SubscriberProxy::OnCompleted, &SubscriberProxy::OnError));
        }

        void OnNext(const ObservableType& value) {
            // With a predicate that accepts even numbers, 1, 2, 3, 4 arrive downstream as 2, 4.
            // The predicate is called without a lock, so one that changes its own state relies on
            // the source not overlapping its calls.
            if (predicate_(value)) {
                subscriber_.OnNext(value);
            }
        }
        void OnCompleted() { subscriber_.OnCompleted(); }
        void OnError(const ErrorType& error) { subscriber_.OnError(error); }

        const auto& GetDownstreamAdapter() const { return subscriber_.GetAdapter(); }

    private:
        const internal::DownstreamSubscriber<ObservableType, ErrorType> subscriber_;
        // Not const, unlike the observable's copy, so that a predicate whose call operator
        // modifies it can be used.
        Predicate predicate_;
        // Declared last: destroyed first, ending the upstream subscription before the rest goes.
        std::unique_ptr<disposable::IDisposable> upstream_;
    };

private:
    const std::shared_ptr<const ObservableUtilities> utilities_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const SourcePointer source_;
    // The template for the proxies' copies: it is never called itself, so each subscription starts
    // from the same initial state.
    const Predicate predicate_;
};

}  // namespace observable
}  // namespace tavrin
