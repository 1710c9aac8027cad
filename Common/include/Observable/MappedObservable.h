/*
 * Each call of Subscribe builds one proxy, which subscribes to the source, converts what arrives
 * and hands it to the client's subscriber. Ownership runs one way: the returned handle holds the
 * proxy, the proxy holds the upstream subscription, and the source is given only a weak pointer
 * back to the proxy. The observable keeps no state for a client, so it can be subscribed to
 * repeatedly, with a separate upstream subscription each time.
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

// Transforms values with the value mapper and errors with the error mapper; completion passes unchanged.
template <typename ValueMapper, typename ErrorMapper, typename InputType, typename OutputType, typename InputErrorType,
          typename OutputErrorType>
class MappedObservable : public IObservable<OutputType, OutputErrorType> {
public:
    using SourcePointer = std::shared_ptr<IObservable<InputType, InputErrorType>>;

    MappedObservable(const ValueMapper& valueMapper, const ErrorMapper& errorMapper, const SourcePointer& source,
                     const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                     const std::shared_ptr<const ObservableUtilities>& utilities)
        : utilities_(utilities),
          disposableFactory_(disposableFactory),
          source_(source),
          valueMapper_(valueMapper),
          errorMapper_(errorMapper) {}

    std::unique_ptr<disposable::IDisposable> Subscribe(Subscriber<OutputType, OutputErrorType>&& subscriber) override {
        const auto proxy =
            SubscriberProxy::CreateSubscriberProxy(source_, std::move(subscriber), valueMapper_, errorMapper_);
        // The adapter is passed beside the proxy because the handle has to cut off the client
        // before it lets the proxy go.
        return internal::SubscriptionHandle<OutputType, OutputErrorType>::Create(proxy->GetDownstreamAdapter(), proxy);
    }

    const std::shared_ptr<const ObservableUtilities>& GetUtilities() const override { return utilities_; }

    class SubscriberProxy : public disposable::IWrappableInDisposable,
                            public std::enable_shared_from_this<SubscriberProxy> {
    public:
        SubscriberProxy(Subscriber<OutputType, OutputErrorType>&& subscriber, const ValueMapper& valueMapper,
                        const ErrorMapper& errorMapper)
            : subscriber_(std::move(subscriber)), valueMapper_(valueMapper), errorMapper_(errorMapper) {}

        static std::shared_ptr<SubscriberProxy> CreateSubscriberProxy(
            const SourcePointer& source, Subscriber<OutputType, OutputErrorType>&& subscriber,
            const ValueMapper& valueMapper, const ErrorMapper& errorMapper) {
            auto proxy = std::make_shared<SubscriberProxy>(std::move(subscriber), valueMapper, errorMapper);
            // Subscribing is a second step because shared_from_this works only once a shared_ptr
            // owns the proxy, so the constructor cannot do it.
            proxy->Initialize(source);
            return proxy;
        }

        void Initialize(const SourcePointer& source) {
            const std::weak_ptr<SubscriberProxy> self = this->shared_from_this();
            // A source may deliver before Subscribe returns, while upstream_ is still null; the
            // three handlers do not use upstream_, so early events pass normally.
            upstream_ = source->Subscribe(Subscriber<InputType, InputErrorType>(
                self, &SubscriberProxy::OnNext, &SubscriberProxy::OnCompleted, &SubscriberProxy::OnError));
        }

        // The mapper runs on the delivering thread, before the downstream subscriber is entered,
        // so it can still run for a value that the client, once disposed, no longer receives.
        void OnNext(const InputType& value) { subscriber_.OnNext(valueMapper_(value)); }
        void OnCompleted() { subscriber_.OnCompleted(); }
        void OnError(const InputErrorType& error) { subscriber_.OnError(errorMapper_(error)); }

        const auto& GetDownstreamAdapter() const { return subscriber_.GetAdapter(); }

    private:
        const internal::DownstreamSubscriber<OutputType, OutputErrorType> subscriber_;
        // Copied for each proxy and not const, so a mapper with a non-const call operator works
        // and state it holds by value is not shared between subscriptions.
        ValueMapper valueMapper_;
        ErrorMapper errorMapper_;
        // Declared last and so destroyed first: the upstream subscription ends while the mappers
        // and subscriber_ still exist.
        std::unique_ptr<disposable::IDisposable> upstream_;
    };

private:
    const std::shared_ptr<const ObservableUtilities> utilities_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const SourcePointer source_;
    const ValueMapper valueMapper_;
    const ErrorMapper errorMapper_;
};

}  // namespace observable
}  // namespace tavrin
