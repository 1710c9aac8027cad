#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Observable/IObservable.h"
#include "Common/Observable/Internal/ResettableSubscriberAdapter.h"
#include "Common/Observable/Internal/SharableSubscriberAdapter.h"

#include <functional>
#include <memory>
#include <utility>

namespace tavrin {
namespace observable {
namespace internal {

// An observable made from a subscribe function, which connects each new subscriber to the producer and returns
// the disposable that ends production for it. Events reach the subscriber on the producer's threads with no
// lock held. Disposing returns once no call of the subscription runs on another thread, and none starts after.
template <typename ObservableType, typename ErrorType>
class Observable : public IObservable<ObservableType, ErrorType> {
public:
    using SubscribeFunctionType = std::function<std::unique_ptr<disposable::IDisposable>(
        const std::shared_ptr<ISubscriber<ObservableType, ErrorType>>&)>;

    Observable(std::shared_ptr<const ObservableUtilities> utilities,
               std::shared_ptr<const disposable::DisposableFactory> disposableFactory,
               SubscribeFunctionType subscribeFunction)
        : utilities_(std::move(utilities)),
          disposableFactory_(std::move(disposableFactory)),
          subscribeFunction_(std::move(subscribeFunction)) {}

    std::unique_ptr<disposable::IDisposable> Subscribe(Subscriber<ObservableType, ErrorType>&& subscriber) override {
        using Resettable = ResettableSubscriberAdapter<ObservableType, ErrorType>;
        auto adapter = std::make_shared<Resettable>(
            std::make_shared<const SharableSubscriberAdapter<ObservableType, ErrorType>>(std::move(subscriber)));
        std::shared_ptr<disposable::IDisposable> production = subscribeFunction_(adapter);
        return disposableFactory_->CreateAllDisposable([adapter = std::move(adapter), production] {
            adapter->Reset();
            adapter->WaitForPendingSubscriberEvents();
            if (production) {
                production->Dispose();
            }
        });
    }

    const std::shared_ptr<const ObservableUtilities>& GetUtilities() const override { return utilities_; }

private:
    const std::shared_ptr<const ObservableUtilities> utilities_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const SubscribeFunctionType subscribeFunction_;
};

}  // namespace internal
}  // namespace observable
}  // namespace tavrin
