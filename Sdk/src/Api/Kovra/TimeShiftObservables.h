/*
 * Builds small observables from an ObservableFactory or from an existing source. Just and Throw
 * wrap a handler that runs for each subscriber, Empty builds its observable from the factory's
 * utilities, and MapWithError takes them from its source. The class keeps no state, so its
 * functions can be called in any order.
 */
#pragma once

#include "Common/Disposable/NullDisposable.h"
#include "Common/Observable/EmptyObservable.h"
#include "Common/Observable/IObservable.h"
#include "Common/Observable/MappedObservable.h"
#include "Common/Observable/ObservableFactory.h"

#include <memory>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

// The operators a time shift and its manager need beyond those of IObservable: one-value, empty and failing
// observables, which deliver inside Subscribe on the subscribing thread, and maps that change the error type.
class TimeShiftObservables final {
public:
    // The value is copied into the handler, so it may go out of scope before anyone subscribes,
    // and each subscriber gets it again.
    template <typename T, typename E>
    static std::shared_ptr<observable::IObservable<T, E>> Just(const observable::ObservableFactory& factory,
                                                               const T& value) {
        return factory.CreateObservable<T, E>(
            [value](const std::shared_ptr<observable::ISubscriber<T, E>>& subscriber) {
                subscriber->OnNext(value);
                subscriber->OnCompleted();
                // Everything was delivered before this point, so there is nothing left to cancel
                // and disposing does nothing.
                return std::unique_ptr<disposable::IDisposable>(std::make_unique<disposable::NullDisposable>());
            });
    }

    // Ends with the error alone: OnError is final, so no OnCompleted follows. The error is stored
    // as an E; if E is std::exception, a derived exception keeps only its base part.
    template <typename T, typename E>
    static std::shared_ptr<observable::IObservable<T, E>> Throw(const observable::ObservableFactory& factory,
                                                                const E& error) {
        return factory.CreateObservable<T, E>(
            [error](const std::shared_ptr<observable::ISubscriber<T, E>>& subscriber) {
                subscriber->OnError(error);
                return std::unique_ptr<disposable::IDisposable>(std::make_unique<disposable::NullDisposable>());
            });
    }

    template <typename T, typename E>
    static std::shared_ptr<observable::IObservable<T, E>> Empty(const observable::ObservableFactory& factory) {
        return std::make_shared<observable::EmptyObservable<T, E>>(factory.GetUtilities()->GetDisposableFactory(),
                                                                   factory.GetUtilities());
    }

    // Callers name Output and OutputError; the other types are deduced from the arguments. The
    // source must not be null, since its utilities are read at once.
    template <typename Output, typename OutputError, typename Input, typename InputError, typename ValueMapper,
              typename ErrorMapper>
    static std::shared_ptr<observable::IObservable<Output, OutputError>> MapWithError(
        const std::shared_ptr<observable::IObservable<Input, InputError>>& source, const ValueMapper& valueMapper,
        const ErrorMapper& errorMapper) {
        const auto& utilities = source->GetUtilities();
        // The order differs from this function's own: both value types come first, then both error
        // types.
        return std::make_shared<
            observable::MappedObservable<ValueMapper, ErrorMapper, Input, Output, InputError, OutputError>>(
            valueMapper, errorMapper, source, utilities->GetDisposableFactory(), utilities);
    }
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
