#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/NullDisposable.h"
#include "Common/Observable/IObservable.h"

#include <memory>

namespace tavrin {
namespace observable {

// Delivers its value and completion to each subscriber, during Subscribe.
template <typename ObservableType, typename ErrorType>
class JustObservable : public IObservable<ObservableType, ErrorType> {
public:
    JustObservable(const ObservableType& value,
                   const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                   const std::shared_ptr<const ObservableUtilities>& utilities)
        : utilities_(utilities), disposableFactory_(disposableFactory), value_(value) {}

    std::unique_ptr<disposable::IDisposable> Subscribe(Subscriber<ObservableType, ErrorType>&& subscriber) override {
        subscriber.onNext(value_);
        subscriber.onCompleted();
        return std::make_unique<disposable::NullDisposable>();
    }

    const std::shared_ptr<const ObservableUtilities>& GetUtilities() const override { return utilities_; }

private:
    const std::shared_ptr<const ObservableUtilities> utilities_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const ObservableType value_;
};

}  // namespace observable
}  // namespace tavrin
