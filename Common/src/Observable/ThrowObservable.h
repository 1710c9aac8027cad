#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/NullDisposable.h"
#include "Common/Observable/IObservable.h"

#include <memory>

namespace tavrin {
namespace observable {

// Fails each subscriber with its error during Subscribe.
template <typename ObservableType, typename ErrorType>
class ThrowObservable : public IObservable<ObservableType, ErrorType> {
public:
    ThrowObservable(const ErrorType& error,
                    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                    const std::shared_ptr<const ObservableUtilities>& utilities)
        : utilities_(utilities), disposableFactory_(disposableFactory), error_(error) {}

    std::unique_ptr<disposable::IDisposable> Subscribe(Subscriber<ObservableType, ErrorType>&& subscriber) override {
        subscriber.onError(error_);
        return std::make_unique<disposable::NullDisposable>();
    }

    const std::shared_ptr<const ObservableUtilities>& GetUtilities() const override { return utilities_; }

private:
    const std::shared_ptr<const ObservableUtilities> utilities_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const ErrorType error_;
};

}  // namespace observable
}  // namespace tavrin
