#pragma once

#include "Common/Observable/ISubscriber.h"
#include "Common/Observable/Subscriber.h"

#include <atomic>
#include <utility>

namespace tavrin {
namespace observable {
namespace internal {

// Lets at most one terminal event, and no value after it, through to the subscriber. A value racing with the
// terminal event on another thread may still be delivered.
template <typename ObservableType, typename ErrorType>
class SharableSubscriberAdapter : public ISubscriber<ObservableType, ErrorType> {
public:
    explicit SharableSubscriberAdapter(Subscriber<ObservableType, ErrorType>&& subscriber)
        : subscriber_(std::move(subscriber)) {}

    void OnNext(const ObservableType& value) const override {
        if (!isStopped_.load()) {
            subscriber_.onNext(value);
        }
    }

    void OnCompleted() const override {
        if (!isStopped_.exchange(true)) {
            subscriber_.onCompleted();
        }
    }

    void OnError(const ErrorType& error) const override {
        if (!isStopped_.exchange(true)) {
            subscriber_.onError(error);
        }
    }

private:
    const Subscriber<ObservableType, ErrorType> subscriber_;
    mutable std::atomic<bool> isStopped_{false};
};

}  // namespace internal
}  // namespace observable
}  // namespace tavrin
