/*
 * One proxy per client subscribes to the outer observable and, for each inner one that arrives,
 * replaces the inner subscription. Each inner observable gets a generation number, by which a late
 * completion or a late Subscribe result of a superseded one is recognised. The mutex guards this
 * bookkeeping and is released before any subscribing, disposing or delivering, since those can
 * call back into the proxy. An atomic flag shared by the outer and inner paths lets a single
 * terminal event through.
 */
#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/IWrappableInDisposable.h"
#include "Common/Observable/IObservable.h"
#include "Common/Observable/Internal/DownstreamSubscriber.h"
#include "Common/Observable/Internal/SubscriptionHandle.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>

namespace tavrin {
namespace observable {

// Flattens an observable of observables by following only the latest inner observable: each new inner one
// ends the subscription to the previous one. The stream completes when the outer and the latest inner have
// completed; the first error of any of them ends it.
template <typename ObservableType, typename ErrorType>
class ObservableObservable : public IObservable<ObservableType, ErrorType> {
public:
    using InnerPointer = std::shared_ptr<IObservable<ObservableType, ErrorType>>;
    using SourcePointer = std::shared_ptr<IObservable<InnerPointer, ErrorType>>;

    ObservableObservable(const std::shared_ptr<const ObservableUtilities>& utilities,
                         const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                         const SourcePointer& source)
        : utilities_(utilities), disposableFactory_(disposableFactory), source_(source) {}

    std::unique_ptr<disposable::IDisposable> Subscribe(Subscriber<ObservableType, ErrorType>&& subscriber) override {
        const auto proxy = std::make_shared<SubscriberProxy>(std::move(subscriber));
        // Needs the shared_ptr made in the line above, because Initialize calls shared_from_this.
        proxy->Initialize(source_);
        return internal::SubscriptionHandle<ObservableType, ErrorType>::Create(proxy->GetDownstreamAdapter(), proxy);
    }

    const std::shared_ptr<const ObservableUtilities>& GetUtilities() const override { return utilities_; }

    class SubscriberProxy : public disposable::IWrappableInDisposable,
                            public std::enable_shared_from_this<SubscriberProxy> {
    public:
        explicit SubscriberProxy(Subscriber<ObservableType, ErrorType>&& subscriber)
            : subscriber_(std::move(subscriber)) {}

        // Ends both subscriptions while the other members still exist; left to the declaration
        // order, the mutex and the flags would be destroyed before outerSubscription_.
        ~SubscriberProxy() override {
            innerSubscription_.reset();
            outerSubscription_.reset();
        }

        void Initialize(const SourcePointer& source) {
            const std::weak_ptr<SubscriberProxy> self = this->shared_from_this();
            auto subscription = source->Subscribe(Subscriber<InnerPointer, ErrorType>(
                self, &SubscriberProxy::OnNext, &SubscriberProxy::OnCompleted, &SubscriberProxy::OnError));
            // Written without the lock: only this method and the destructor touch it, and the
            // destructor cannot run while Subscribe holds the proxy. The outer source may already
            // have delivered inner observables by now.
            outerSubscription_ = std::move(subscription);
        }

        void OnNext(const InnerPointer& inner) {
            uint64_t generation = 0;
            std::unique_ptr<disposable::IDisposable> previous;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (outerCompleted_) {
                    return;
                }
                // The flag describes the latest inner observable only, so it is cleared in the
                // same locked step that raises the generation.
                innerCompleted_ = false;
                hasInner_ = true;
                generation = ++generation_;
                previous = std::move(innerSubscription_);
            }
            // Done outside the lock because disposal may wait for a callback that is itself
            // waiting for mutex_ in OnInnerCompleted. It comes before the new subscription because
            // inner values carry no generation check: ending the old subscription is what stops
            // its values.
            previous.reset();

            // The inner observable must not be null. It may complete inside this call, and
            // OnInnerCompleted would then deadlock on the non-recursive mutex if the lock were
            // held here.
            auto subscription = inner->Subscribe(CreateInnerSubscriber(generation));
            std::lock_guard<std::mutex> lock(mutex_);
            // Both conditions can fail by the time Subscribe returns. If the first inner
            // observable completes at once, innerCompleted_ is already true; if a second one
            // arrived meanwhile, generation_ is 2 while this call still has 1. In either case the
            // new subscription is dropped instead of stored.
            if (generation_ == generation && !innerCompleted_) {
                // Whatever the slot holds is released after the lock, with the other locals.
                std::swap(innerSubscription_, subscription);
            }
        }

        void OnCompleted() {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                outerCompleted_ = true;
                // Without hasInner_, an outer observable that completes before delivering anything
                // would wait forever, as innerCompleted_ starts as false. The mutex orders this
                // against OnInnerCompleted: whichever comes second sees the other's flag and ends
                // the stream.
                if (hasInner_ && !innerCompleted_) {
                    return;  // the latest inner observable's completion ends the stream
                }
            }
            if (!terminated_.exchange(true)) {
                subscriber_.OnCompleted();
            }
        }

        // Serves the outer and the inner subscriptions alike. The subscriptions themselves stay
        // until the client disposes of its handle.
        void OnError(const ErrorType& error) {
            if (!terminated_.exchange(true)) {
                subscriber_.OnError(error);
            }
        }

        const auto& GetDownstreamAdapter() const { return subscriber_.GetAdapter(); }

    private:
        Subscriber<ObservableType, ErrorType> CreateInnerSubscriber(uint64_t generation) {
            // The proxy owns the inner subscription, so a strong pointer in these callbacks could
            // keep both alive in a cycle. Locking it keeps the proxy alive for the length of one
            // call.
            const std::weak_ptr<SubscriberProxy> self = this->shared_from_this();
            return Subscriber<ObservableType, ErrorType>(
                [self](const ObservableType& value) {
                    if (const auto proxy = self.lock()) {
                        if (!proxy->terminated_.load()) {
                            proxy->subscriber_.OnNext(value);
                        }
                    }
                },
                [self, generation] {
                    if (const auto proxy = self.lock()) {
                        proxy->OnInnerCompleted(generation);
                    }
                },
                [self](const ErrorType& error) {
                    if (const auto proxy = self.lock()) {
                        proxy->OnError(error);
                    }
                });
        }

        void OnInnerCompleted(uint64_t generation) {
            bool outerCompleted = false;
            std::unique_ptr<disposable::IDisposable> finished;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                // For example, the completion of generation 1 that gets the lock after OnNext has
                // moved on to 2 must not mark the new inner observable as completed.
                if (generation != generation_) {
                    return;  // a superseded inner observable
                }
                innerCompleted_ = true;
                outerCompleted = outerCompleted_;
                // Empty when the inner observable completes inside its own Subscribe, since OnNext
                // has not stored the subscription yet; resetting it is then a no-op.
                finished = std::move(innerSubscription_);
            }
            finished.reset();
            if (outerCompleted && !terminated_.exchange(true)) {
                subscriber_.OnCompleted();
            }
        }

        const internal::DownstreamSubscriber<ObservableType, ErrorType> subscriber_;
        std::unique_ptr<disposable::IDisposable> outerSubscription_;
        // Guards the inner subscription, the three flags below it and the generation, but not
        // outerSubscription_ or the atomic terminated_.
        std::mutex mutex_;
        std::unique_ptr<disposable::IDisposable> innerSubscription_;
        bool outerCompleted_ = false;
        bool innerCompleted_ = false;
        bool hasInner_ = false;
        // Zero means no inner observable has arrived; the first one gets 1.
        uint64_t generation_ = 0;
        std::atomic<bool> terminated_{false};
    };

private:
    const std::shared_ptr<const ObservableUtilities> utilities_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const SourcePointer source_;
};

}  // namespace observable
}  // namespace tavrin
