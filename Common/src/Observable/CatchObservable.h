#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/IWrappableInDisposable.h"
#include "Common/Observable/IObservable.h"
#include "Common/Observable/Internal/DownstreamSubscriber.h"
#include "Common/Observable/Internal/SubscriptionHandle.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

namespace tavrin {
namespace observable {

// Recovers from the first error of its source: the fallback function gives a replacement observable, which the
// subscriber follows from then on. The first error is not passed on; an error of the fallback is.
template <typename ObservableType, typename ErrorType>
class CatchObservable : public IObservable<ObservableType, ErrorType> {
public:
    using SourcePointer = std::shared_ptr<IObservable<ObservableType, ErrorType>>;
    using FallbackFunction = std::function<SourcePointer(const ErrorType&)>;

    CatchObservable(const std::shared_ptr<const ObservableUtilities>& utilities,
                    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                    const SourcePointer& source, const FallbackFunction& fallback)
        : utilities_(utilities), disposableFactory_(disposableFactory), source_(source), fallback_(fallback) {}

    std::unique_ptr<disposable::IDisposable> Subscribe(Subscriber<ObservableType, ErrorType>&& subscriber) override {
        const auto proxy = SubscriberProxy::CreateSubscriberProxy(source_, std::move(subscriber), fallback_);
        return internal::SubscriptionHandle<ObservableType, ErrorType>::Create(proxy->GetDownstreamAdapter(), proxy);
    }

    const std::shared_ptr<const ObservableUtilities>& GetUtilities() const override { return utilities_; }

    class SubscriberProxy : public disposable::IWrappableInDisposable,
                            public std::enable_shared_from_this<SubscriberProxy> {
    public:
        SubscriberProxy(Subscriber<ObservableType, ErrorType>&& subscriber, const FallbackFunction& fallback)
            : subscriber_(std::move(subscriber)), fallback_(fallback) {}

        ~SubscriberProxy() override { subscription_.reset(); }

        static std::shared_ptr<SubscriberProxy> CreateSubscriberProxy(
            const SourcePointer& source, Subscriber<ObservableType, ErrorType>&& subscriber,
            const FallbackFunction& fallback) {
            auto proxy = std::make_shared<SubscriberProxy>(std::move(subscriber), fallback);
            proxy->Initialize(source);
            return proxy;
        }

        void Initialize(const SourcePointer& source) {
            auto subscription = source->Subscribe(CreateUpstreamSubscriber());
            std::lock_guard<std::mutex> lock(mutex_);
            if (!subscription_) {
                std::swap(subscription_, subscription);
            }
            // Otherwise the source failed during its own Subscribe and the fallback is already followed; the
            // source's subscription is released after the lock.
        }

        void OnNext(const ObservableType& value) { subscriber_.OnNext(value); }
        void OnCompleted() { subscriber_.OnCompleted(); }

        void OnError(const ErrorType& error) {
            if (caught_.exchange(true)) {
                subscriber_.OnError(error);
                return;
            }
            std::unique_ptr<disposable::IDisposable> subscription;
            try {
                const SourcePointer fallback = fallback_(error);
                subscription = fallback->Subscribe(CreateUpstreamSubscriber());
            } catch (...) {
                // No replacement: the subscriber learns of the error instead of waiting for ever, and the
                // failure still reaches the failing source's call.
                subscriber_.OnError(error);
                throw;
            }
            std::lock_guard<std::mutex> lock(mutex_);
            // The failed source's subscription is released after the lock, from within its own error call.
            std::swap(subscription_, subscription);
        }

        const auto& GetDownstreamAdapter() const { return subscriber_.GetAdapter(); }

    private:
        Subscriber<ObservableType, ErrorType> CreateUpstreamSubscriber() {
            const std::weak_ptr<SubscriberProxy> self = this->shared_from_this();
            return Subscriber<ObservableType, ErrorType>(self, &SubscriberProxy::OnNext, &SubscriberProxy::OnCompleted,
                                                         &SubscriberProxy::OnError);
        }

        const internal::DownstreamSubscriber<ObservableType, ErrorType> subscriber_;
        const FallbackFunction fallback_;
        std::atomic<bool> caught_{false};
        std::mutex mutex_;
        std::unique_ptr<disposable::IDisposable> subscription_;
    };

private:
    const std::shared_ptr<const ObservableUtilities> utilities_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const SourcePointer source_;
    const FallbackFunction fallback_;
};

}  // namespace observable
}  // namespace tavrin
