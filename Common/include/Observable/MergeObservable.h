/*
 * Subscribing creates one downstream subscriber, one error flag and one counter of unfinished
 * sources, and shares them among one proxy per source. The proxies forward values directly and
 * settle the end of the merged stream between them through the flag and the counter, without a
 * lock here. The returned list owns the proxies, each of which owns its upstream subscription, and
 * also a handle that cuts off the client.
 */
#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/DisposableList.h"
#include "Common/Disposable/DisposableWrapper.h"
#include "Common/Disposable/IWrappableInDisposable.h"
#include "Common/Observable/IObservable.h"
#include "Common/Observable/Internal/DownstreamSubscriber.h"
#include "Common/Observable/Internal/SubscriptionHandle.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace tavrin {
namespace observable {

// Passes on every value of every source, the first error, and completion once every source has completed.
// Over no sources nothing is ever delivered.
template <typename ObservableType, typename ErrorType>
class MergeObservable : public IObservable<ObservableType, ErrorType> {
public:
    using SourcePointer = std::shared_ptr<IObservable<ObservableType, ErrorType>>;

    MergeObservable(const std::vector<SourcePointer>& sources,
                    const std::shared_ptr<const ObservableUtilities>& utilities,
                    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory)
        : sources_(sources), utilities_(utilities), disposableFactory_(disposableFactory) {}

    std::unique_ptr<disposable::IDisposable> Subscribe(Subscriber<ObservableType, ErrorType>&& subscriber) override {
        auto list = std::make_unique<disposable::DisposableList>();
        if (sources_.empty()) {
            // The subscriber is not even moved from here; the client gets a list with nothing in
            // it to dispose.
            return list;
        }
        const auto downstream =
            std::make_shared<const internal::DownstreamSubscriber<ObservableType, ErrorType>>(std::move(subscriber));
        const auto errored = std::make_shared<std::atomic<bool>>(false);
        // Set to the full number of sources before the first is subscribed to, because a source
        // may complete inside its own Subscribe. With 3 sources, one that completes during the
        // loop takes the count from 3 to 2; a count raised source by source would reach zero at
        // once and end the stream early.
        const auto remaining = std::make_shared<std::atomic<uint64_t>>(sources_.size());
        for (const auto& source : sources_) {
            list->AddDisposable(std::make_unique<disposable::DisposableWrapper<>>(
                SubscriberProxy::CreateSubscriberProxy(source, downstream, errored, remaining)));
        }
        // Added last, so disposed first: the client is cut off before the sources' subscriptions end.
        list->AddDisposable(
            internal::SubscriptionHandle<ObservableType, ErrorType>::Create(downstream->GetAdapter(), nullptr));
        return list;
    }

    const std::shared_ptr<const ObservableUtilities>& GetUtilities() const override { return utilities_; }

    class SubscriberProxy : public disposable::IWrappableInDisposable,
                            public std::enable_shared_from_this<SubscriberProxy> {
    public:
        using DownstreamPointer = std::shared_ptr<const internal::DownstreamSubscriber<ObservableType, ErrorType>>;

        SubscriberProxy(const DownstreamPointer& subscriber, const std::shared_ptr<std::atomic<bool>>& errored,
                        const std::shared_ptr<std::atomic<uint64_t>>& remaining)
            : subscriber_(subscriber), errored_(errored), remaining_(remaining) {}

        static std::shared_ptr<SubscriberProxy> CreateSubscriberProxy(
            const SourcePointer& source, const DownstreamPointer& subscriber,
            const std::shared_ptr<std::atomic<bool>>& errored,
            const std::shared_ptr<std::atomic<uint64_t>>& remaining) {
            auto proxy = std::make_shared<SubscriberProxy>(subscriber, errored, remaining);
            proxy->Initialize(source);
            return proxy;
        }

        void Initialize(const SourcePointer& source) {
            const std::weak_ptr<SubscriberProxy> self = this->shared_from_this();
            // The shared flag and counter were set in the constructor, so events delivered before
            // Subscribe returns are handled like later ones.
            upstream_ = source->Subscribe(Subscriber<ObservableType, ErrorType>(
                self, &SubscriberProxy::OnNext, &SubscriberProxy::OnCompleted, &SubscriberProxy::OnError));
        }

        // An error of one source does not end the subscriptions to the others; they stay until
        // disposal, and their later values are dropped by this check.
        void OnNext(const ObservableType& value) {
            if (!errored_->load()) {
                subscriber_->OnNext(value);
            }
        }

        // fetch_sub returns the count before the subtraction, so just the last source sees 1: with
        // two sources the first sees 2 and the second 1. This counts calls, not sources, and so
        // relies on each source completing at most once. A source that fails does not lower the
        // count, which then cannot reach zero.
        void OnCompleted() {
            if (!errored_->load() && remaining_->fetch_sub(1) == 1) {
                subscriber_->OnCompleted();
            }
        }

        // When several sources fail at once, exchange returns false to one of them alone, and that
        // error is the one delivered.
        void OnError(const ErrorType& error) {
            if (!errored_->exchange(true)) {
                subscriber_->OnError(error);
            }
        }

    private:
        const DownstreamPointer subscriber_;
        const std::shared_ptr<std::atomic<bool>> errored_;
        const std::shared_ptr<std::atomic<uint64_t>> remaining_;
        // Ends when the list releases this proxy; the weak pointer given to the source does not
        // prolong it.
        std::unique_ptr<disposable::IDisposable> upstream_;
    };

private:
    const std::vector<SourcePointer> sources_;
    const std::shared_ptr<const ObservableUtilities> utilities_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
};

}  // namespace observable
}  // namespace tavrin
