#pragma once

#include "Observable/Internal/ResettableSubscriberAdapter.h"
#include "Observable/Internal/SharableSubscriberAdapter.h"
#include "Observable/Subscriber.h"

#include <memory>
#include <utility>

namespace tavrin {
namespace observable {
namespace internal {

// The client's end of an operator subscription: lets at most one terminal event through and, once reset by the
// subscription handle, nothing at all, while counting the calls in progress so that disposal can wait for them.
template <typename ObservableType, typename ErrorType>
class DownstreamSubscriber {
public:
    using AdapterType = ResettableSubscriberAdapter<ObservableType, ErrorType>;

    explicit DownstreamSubscriber(Subscriber<ObservableType, ErrorType>&& subscriber)
        : adapter_(std::make_shared<AdapterType>(
              std::make_shared<const SharableSubscriberAdapter<ObservableType, ErrorType>>(std::move(subscriber)))) {}

    void OnNext(const ObservableType& value) const { adapter_->OnNext(value); }
    void OnCompleted() const { adapter_->OnCompleted(); }
    void OnError(const ErrorType& error) const { adapter_->OnError(error); }

    const std::shared_ptr<AdapterType>& GetAdapter() const { return adapter_; }

private:
    std::shared_ptr<AdapterType> adapter_;
};

}  // namespace internal
}  // namespace observable
}  // namespace tavrin
