#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/IDisposable.h"
#include "Common/Observable/IObservable.h"
#include "Common/Observable/Subscriber.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace chat {

// Hands each subscriber straight to the source and counts the subscriptions alive, so that a producer can
// leave out work that nobody follows. A subscription is counted from before it reaches the source until its
// disposal has returned. Events reach the subscriber through the source's own subscription, with nothing in
// between on their way.
template <typename ObservableType, typename ErrorType>
class CountedSubscriptionsObservable : public observable::IObservable<ObservableType, ErrorType> {
public:
    using Source = observable::IObservable<ObservableType, ErrorType>;

    CountedSubscriptionsObservable(std::shared_ptr<Source> source, std::shared_ptr<std::atomic<size_t>> subscriptions,
                                   std::shared_ptr<const disposable::DisposableFactory> disposableFactory)
        : source_(std::move(source)),
          subscriptions_(std::move(subscriptions)),
          disposableFactory_(std::move(disposableFactory)) {}

    std::unique_ptr<disposable::IDisposable> Subscribe(
        observable::Subscriber<ObservableType, ErrorType>&& subscriber) override {
        subscriptions_->fetch_add(1);
        std::shared_ptr<disposable::IDisposable> subscription;
        try {
            subscription = source_->Subscribe(std::move(subscriber));
        } catch (...) {
            subscriptions_->fetch_sub(1);
            throw;
        }
        return disposableFactory_->CreateAnyDisposable(
            [subscription = std::move(subscription), subscriptions = subscriptions_] {
                subscription->Dispose();
                subscriptions->fetch_sub(1);
            });
    }

    const std::shared_ptr<const observable::ObservableUtilities>& GetUtilities() const override {
        return source_->GetUtilities();
    }

private:
    const std::shared_ptr<Source> source_;
    const std::shared_ptr<std::atomic<size_t>> subscriptions_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
};

}  // namespace chat
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
