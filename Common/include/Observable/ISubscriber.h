#pragma once

namespace tavrin {
namespace observable {

// The producer's side of one subscription: values, then at most one terminal event.
template <typename ObservableType, typename ErrorType>
class ISubscriber {
public:
    virtual ~ISubscriber() = default;

    virtual void OnNext(const ObservableType& value) const = 0;
    virtual void OnCompleted() const = 0;
    virtual void OnError(const ErrorType& error) const = 0;
};

}  // namespace observable
}  // namespace tavrin
