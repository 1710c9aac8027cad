/*
 * Provides a stream without values, whose completion callback runs on the subscribing thread
 * before Subscribe returns, so nothing is left to cancel and the returned disposable is only a
 * placeholder.
 */
#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/NullDisposable.h"
#include "Common/Observable/IObservable.h"

#include <memory>

namespace tavrin {
namespace observable {

// Completes each subscriber during Subscribe.
template <typename ObservableType, typename ErrorType>
class EmptyObservable : public IObservable<ObservableType, ErrorType> {
public:
    EmptyObservable(const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                    const std::shared_ptr<const ObservableUtilities>& utilities)
        : utilities_(utilities), disposableFactory_(disposableFactory) {}

    std::unique_ptr<disposable::IDisposable> Subscribe(Subscriber<ObservableType, ErrorType>&& subscriber) override {
        // The caller does not hold its disposable yet when this runs, so completion code must not
        // depend on it. No state is kept, so a later subscriber is completed in the same way.
        subscriber.onCompleted();
        return std::make_unique<disposable::NullDisposable>();
    }

    const std::shared_ptr<const ObservableUtilities>& GetUtilities() const override { return utilities_; }

private:
    const std::shared_ptr<const ObservableUtilities> utilities_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
};

}  // namespace observable
}  // namespace tavrin
