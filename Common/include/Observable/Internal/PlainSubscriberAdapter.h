#pragma once

#include "Common/Observable/ISubscriber.h"
#include "Common/Observable/Subscriber.h"

#include <utility>

namespace tavrin {
namespace observable {
namespace internal {

// Forwards every call to the subscriber as it comes; operators that count or gate terminal events do so
// themselves.
template <typename ObservableType, typename ErrorType>
class PlainSubscriberAdapter : public ISubscriber<ObservableType, ErrorType> {
public:
    explicit PlainSubscriberAdapter(Subscriber<ObservableType, ErrorType>&& subscriber)
        : subscriber_(std::move(subscriber)) {}

    void OnNext(const ObservableType& value) const override { subscriber_.onNext(value); }
    void OnCompleted() const override { subscriber_.onCompleted(); }
    void OnError(const ErrorType& error) const override { subscriber_.onError(error); }

private:
    const Subscriber<ObservableType, ErrorType> subscriber_;
};

}  // namespace internal
}  // namespace observable
}  // namespace tavrin
