#pragma once

#include "Sdk/Common/RequestStatus.h"

#include "Common/Disposable/NullDisposable.h"
#include "Common/Observable/EmptyObservable.h"
#include "Common/Observable/IObservable.h"
#include "Common/Observable/ObservableFactory.h"

#include <memory>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

// The one-event observables of the Express chains, each delivering inside Subscribe on the subscribing thread.
class ExpressObservables {
public:
    template <typename T>
    using Pointer = std::shared_ptr<observable::IObservable<T, tavrin::common::RequestStatus>>;

    // The value, then completion, to every subscriber.
    template <typename T>
    static Pointer<T> Just(const observable::ObservableFactory& factory, T value) {
        return factory.CreateObservable<T, tavrin::common::RequestStatus>(
            [value](const std::shared_ptr<observable::ISubscriber<T, tavrin::common::RequestStatus>>& subscriber)
                -> std::unique_ptr<disposable::IDisposable> {
                subscriber->OnNext(value);
                subscriber->OnCompleted();
                return std::make_unique<disposable::NullDisposable>();
            });
    }

    // The status as the error, without a value.
    template <typename T>
    static Pointer<T> Throw(const observable::ObservableFactory& factory, tavrin::common::RequestStatus status) {
        return factory.CreateObservable<T, tavrin::common::RequestStatus>(
            [status](const std::shared_ptr<observable::ISubscriber<T, tavrin::common::RequestStatus>>& subscriber)
                -> std::unique_ptr<disposable::IDisposable> {
                subscriber->OnError(status);
                return std::make_unique<disposable::NullDisposable>();
            });
    }

    // Completion only.
    template <typename T>
    static Pointer<T> Empty(const observable::ObservableFactory& factory) {
        const auto& utilities = factory.GetUtilities();
        return std::make_shared<observable::EmptyObservable<T, tavrin::common::RequestStatus>>(
            utilities->GetDisposableFactory(), utilities);
    }
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
