#pragma once

#include "Common/Observable/Internal/PlainSubscriberAdapter.h"
#include "Common/Observable/Internal/ResettableSubscriberAdapter.h"
#include "Common/Observable/Subscriber.h"

#include <memory>
#include <utility>

namespace tavrin {
namespace observable {
namespace internal {

// The client's end of an operator subscription: once reset by the subscription handle it lets nothing through,
// and it counts the calls in progress so that disposal can wait for them.
template <typename ObservableType, typename ErrorType>
class DownstreamSubscriber {
public:
    using AdapterType = ResettableSubscriberAdapter<ObservableType, ErrorType>;

    explicit DownstreamSubscriber(Subscriber<ObservableType, ErrorType>&& subscriber)
        : adapter_(std::make_shared<AdapterType>(
              std::make_shared<const PlainSubscriberAdapter<ObservableType, ErrorType>>(std::move(subscriber)))) {}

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
