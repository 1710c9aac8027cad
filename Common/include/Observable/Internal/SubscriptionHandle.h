#pragma once

#include "Common/Disposable/DisposableWrapper.h"
#include "Common/Disposable/IDisposable.h"
#include "Common/Disposable/IWrappableInDisposable.h"
#include "Common/Observable/Internal/ResettableSubscriberAdapter.h"

#include <memory>
#include <utility>

namespace tavrin {
namespace observable {
namespace internal {

// What the disposables of an operator subscription share. When the last of them goes, the client's subscriber
// is cut off and calls of it running on other threads are awaited, so that nothing reaches the client after its
// disposal returns; then the operator's proxy is released, which ends the upstream subscriptions.
template <typename ObservableType, typename ErrorType>
class SubscriptionHandle : public disposable::IWrappableInDisposable {
public:
    using AdapterPointer = std::shared_ptr<ResettableSubscriberAdapter<ObservableType, ErrorType>>;

    SubscriptionHandle(AdapterPointer downstream, std::shared_ptr<void> proxy)
        : downstream_(std::move(downstream)), proxy_(std::move(proxy)) {}

    ~SubscriptionHandle() override {
        downstream_->Reset();
        downstream_->WaitForPendingSubscriberEvents();
    }

    SubscriptionHandle(const SubscriptionHandle&) = delete;
    SubscriptionHandle& operator=(const SubscriptionHandle&) = delete;

    // A DisposableWrapper over a new handle: disposing it, or every clone, ends the subscription.
    static std::unique_ptr<disposable::IDisposable> Create(AdapterPointer downstream, std::shared_ptr<void> proxy) {
        return std::make_unique<disposable::DisposableWrapper<>>(
            std::make_shared<SubscriptionHandle>(std::move(downstream), std::move(proxy)));
    }

private:
    const AdapterPointer downstream_;
    // Released after the destructor's body, once the downstream side is quiet.
    std::shared_ptr<void> proxy_;
};

}  // namespace internal
}  // namespace observable
}  // namespace tavrin
