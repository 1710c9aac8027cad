/*
 * Puts a SubscriberProxy between the source and the client and lets one atomic counter,
 * delivered_, decide which events go through. Values raise the counter, and a terminal event sets
 * it to count_, so the same number tells both how much was passed on and whether the stream has
 * ended. The proxy owns the upstream subscription, while the source is given only a weak pointer
 * back.
 */
#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/IWrappableInDisposable.h"
#include "Common/Disposable/NullDisposable.h"
#include "Common/Observable/IObservable.h"
#include "Common/Observable/Internal/DownstreamSubscriber.h"
#include "Common/Observable/Internal/SubscriptionHandle.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>

namespace tavrin {
namespace observable {

// Passes on the first n values and then completes. A terminal event of the source before that is passed on
// once; everything after it is dropped. The source stays subscribed until the client disposes.
template <typename ObservableType, typename ErrorType>
class TakeObservable : public IObservable<ObservableType, ErrorType> {
public:
    using SourcePointer = std::shared_ptr<IObservable<ObservableType, ErrorType>>;

    TakeObservable(uint64_t count, const std::shared_ptr<const ObservableUtilities>& utilities,
                   const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                   const SourcePointer& source)
        : count_(count), utilities_(utilities), disposableFactory_(disposableFactory), source_(source) {}

    std::unique_ptr<disposable::IDisposable> Subscribe(Subscriber<ObservableType, ErrorType>&& subscriber) override {
        // Zero must be settled here: in the proxy no position would equal 0 and no terminal event
        // would pass, so the client would never see an end.
        if (count_ == 0) {
            subscriber.onCompleted();
            return std::make_unique<disposable::NullDisposable>();
        }
        const auto proxy = SubscriberProxy::CreateSubscriberProxy(source_, std::move(subscriber), count_);
        return internal::SubscriptionHandle<ObservableType, ErrorType>::Create(proxy->GetDownstreamAdapter(), proxy);
    }

    const std::shared_ptr<const ObservableUtilities>& GetUtilities() const override { return utilities_; }

    class SubscriberProxy : public disposable::IWrappableInDisposable,
                            public std::enable_shared_from_this<SubscriberProxy> {
    public:
        SubscriberProxy(Subscriber<ObservableType, ErrorType>&& subscriber, uint64_t count)
            : count_(count), subscriber_(std::move(subscriber)) {}

        static std::shared_ptr<SubscriberProxy> CreateSubscriberProxy(
            const SourcePointer& source, Subscriber<ObservableType, ErrorType>&& subscriber, uint64_t count) {
            // Two steps, because shared_from_this works only once a shared_ptr owns the proxy,
            // which is not yet so in its constructor.
            auto proxy = std::make_shared<SubscriberProxy>(std::move(subscriber), count);
            proxy->Initialize(source);
            return proxy;
        }

        void Initialize(const SourcePointer& source) {
            const std::weak_ptr<SubscriberProxy> self = this->shared_from_this();
            // A source that emits during this call reaches the callbacks before upstream_ is set.
            upstream_ = source->Subscribe(Subscriber<ObservableType, ErrorType>(
                self, &SubscriberProxy::OnNext, &SubscriberProxy::OnCompleted, &SubscriberProxy::OnError));
        }

        void OnNext(const ObservableType& value) {
            // Each value gets its own position, even from concurrent calls. With count_ 3, the
            // third value is passed on and followed by the completion; a fourth gets position 4
            // and is dropped.
            const uint64_t position = delivered_.fetch_add(1) + 1;
            if (position > count_) {
                return;
            }
            subscriber_.OnNext(value);
            if (position == count_) {
                subscriber_.OnCompleted();
            }
        }

        void OnCompleted() {
            // Closes the stream and learns in one step whether it was open. With count_ 3 after
            // one value, the exchange returns 1 and the completion passes; a later value gets
            // position 4, a second terminal event reads 3, and both are dropped.
            if (delivered_.exchange(count_) < count_) {
                subscriber_.OnCompleted();
            }
        }

        void OnError(const ErrorType& error) {
            // Shares the counter with OnCompleted, so at most one of the two gets through.
            if (delivered_.exchange(count_) < count_) {
                subscriber_.OnError(error);
            }
        }

        const auto& GetDownstreamAdapter() const { return subscriber_.GetAdapter(); }

    private:
        const uint64_t count_;
        const internal::DownstreamSubscriber<ObservableType, ErrorType> subscriber_;
        std::atomic<uint64_t> delivered_{0};
        std::unique_ptr<disposable::IDisposable> upstream_;
    };

private:
    const uint64_t count_;
    const std::shared_ptr<const ObservableUtilities> utilities_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const SourcePointer source_;
};

}  // namespace observable
}  // namespace tavrin
