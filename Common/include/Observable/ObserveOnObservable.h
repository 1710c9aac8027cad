/*
 * Subscribe creates one SubscriberProxy, which subscribes to the source and turns each incoming
 * event into a task on the dispatcher; the task then calls the client's subscriber. The source
 * refers to the proxy weakly, while each queued task holds it strongly until it has run. The
 * returned handle is built from the proxy and the subscriber's adapter, the same adapter that the
 * tasks deliver through.
 */
#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/IWrappableInDisposable.h"
#include "Common/Observable/IObservable.h"
#include "Common/Observable/Internal/DownstreamSubscriber.h"
#include "Common/Observable/Internal/SubscriptionHandle.h"
#include "Common/Threading/IDispatcher.h"

#include <memory>
#include <type_traits>
#include <utility>

namespace tavrin {
namespace observable {

// Delivers every event of its source through the dispatcher, with a copy of the value made when the source
// delivered it. Order and inline running follow the dispatcher's rules. Events still queued on the dispatcher
// when the client disposes are dropped, and disposal waits for one that is running.
template <typename ObservableType, typename ErrorType>
class ObserveOnObservable : public IObservable<ObservableType, ErrorType> {
public:
    using SourcePointer = std::shared_ptr<IObservable<ObservableType, ErrorType>>;

    ObserveOnObservable(const std::shared_ptr<threading::IDispatcher>& dispatcher,
                        const std::shared_ptr<const ObservableUtilities>& utilities,
                        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                        const SourcePointer& source)
        : dispatcher_(dispatcher), utilities_(utilities), disposableFactory_(disposableFactory), source_(source) {}

    std::unique_ptr<disposable::IDisposable> Subscribe(Subscriber<ObservableType, ErrorType>&& subscriber) override {
        // The source is already subscribed when this returns, so events may reach the dispatcher
        // before the client has its handle.
        const auto proxy = SubscriberProxy::CreateSubscriberProxy(source_, std::move(subscriber), dispatcher_);
        return internal::SubscriptionHandle<ObservableType, ErrorType>::Create(proxy->GetDownstreamAdapter(), proxy);
    }

    const std::shared_ptr<const ObservableUtilities>& GetUtilities() const override { return utilities_; }

    // One proxy exists per Subscribe call, so two subscribers of this observable have two separate
    // upstream subscriptions.
    class SubscriberProxy : public disposable::IWrappableInDisposable,
                            public std::enable_shared_from_this<SubscriberProxy> {
    public:
        SubscriberProxy(const std::shared_ptr<threading::IDispatcher>& dispatcher,
                        Subscriber<ObservableType, ErrorType>&& subscriber)
            : dispatcher_(dispatcher), subscriber_(std::move(subscriber)) {}

        static std::shared_ptr<SubscriberProxy> CreateSubscriberProxy(
            const SourcePointer& source, Subscriber<ObservableType, ErrorType>&& subscriber,
            const std::shared_ptr<threading::IDispatcher>& dispatcher) {
            auto proxy = std::make_shared<SubscriberProxy>(dispatcher, std::move(subscriber));
            // A separate step, since shared_from_this does not work inside the constructor: the
            // owning shared pointer exists only after make_shared returns.
            proxy->Initialize(source);
            return proxy;
        }

        void Initialize(const SourcePointer& source) {
            const std::weak_ptr<SubscriberProxy> self = this->shared_from_this();
            // The source may push events before Subscribe returns, while upstream_ is still empty.
            // The event methods therefore use only dispatcher_ and subscriber_, which the
            // constructor has set. The weak pointer avoids a cycle, as the proxy owns the upstream
            // subscription.
            upstream_ = source->Subscribe(Subscriber<ObservableType, ErrorType>(
                self, &SubscriberProxy::OnNext, &SubscriberProxy::OnCompleted, &SubscriberProxy::OnError));
        }

        void OnNext(const ObservableType& value) const {
            // The reference is good only during this call, so the task carries its own copy;
            // StoredValue strips const and reference from the type to make that possible.
            dispatcher_->Dispatch(
                [self = this->shared_from_this(), copy = StoredValue(value)] { self->subscriber_.OnNext(copy); },
                __PRETTY_FUNCTION__);
        }

        void OnCompleted() const {
            // Completion goes through the dispatcher too, or it could overtake values still
            // queued: 1, 2 and completion become three tasks.
            dispatcher_->Dispatch([self = this->shared_from_this()] { self->subscriber_.OnCompleted(); },
                                  __PRETTY_FUNCTION__);
        }

        void OnError(const ErrorType& error) const {
            dispatcher_->Dispatch(
                [self = this->shared_from_this(), copy = ErrorType(error)] { self->subscriber_.OnError(copy); },
                __PRETTY_FUNCTION__);
        }

        const auto& GetDownstreamAdapter() const { return subscriber_.GetAdapter(); }

    private:
        using StoredValue = std::remove_cv_t<std::remove_reference_t<ObservableType>>;

        const std::shared_ptr<threading::IDispatcher> dispatcher_;
        const internal::DownstreamSubscriber<ObservableType, ErrorType> subscriber_;
        // Declared last, so it is destroyed first, while the subscriber and the dispatcher still
        // exist.
        std::unique_ptr<disposable::IDisposable> upstream_;
    };

private:
    const std::shared_ptr<threading::IDispatcher> dispatcher_;
    const std::shared_ptr<const ObservableUtilities> utilities_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const SourcePointer source_;
};

}  // namespace observable
}  // namespace tavrin
