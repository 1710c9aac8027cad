/*
 * Supplies ready-made observables for code that must return a stream although the outcome is
 * already known. The caller passes the factory that creates them and picks the value and error
 * types through the template arguments.
 */
#pragma once

#include "Common/Disposable/NullDisposable.h"
#include "Common/Observable/EmptyObservable.h"
#include "Common/Observable/IObservable.h"
#include "Common/Observable/ObservableFactory.h"

#include <memory>

namespace tavrin {
namespace media {
namespace dvr {

// The one-value, empty and failing observables of the DVR classes: each delivers on the subscribing
// thread, inside Subscribe, and hands back a disposable that does nothing.
class DvrObservables final {
public:
    template <typename T, typename E>
    static std::shared_ptr<observable::IObservable<T, E>> Just(const observable::ObservableFactory& factory,
                                                               const T& value) {
        // The value is copied into the callback, so the caller's reference may end before anyone
        // subscribes, and each subscriber gets the same value.
        return factory.CreateObservable<T, E>(
            [value](const std::shared_ptr<observable::ISubscriber<T, E>>& subscriber) {
                // The value has to go out before completion, since a subscriber expects nothing
                // after the end.
                subscriber->OnNext(value);
                subscriber->OnCompleted();
                return std::unique_ptr<disposable::IDisposable>(std::make_unique<disposable::NullDisposable>());
            });
    }

    template <typename T, typename E>
    static std::shared_ptr<observable::IObservable<T, E>> Throw(const observable::ObservableFactory& factory,
                                                                const E& error) {
        return factory.CreateObservable<T, E>(
            [error](const std::shared_ptr<observable::ISubscriber<T, E>>& subscriber) {
                // An error ends the stream by itself, so no OnCompleted follows it.
                subscriber->OnError(error);
                return std::unique_ptr<disposable::IDisposable>(std::make_unique<disposable::NullDisposable>());
            });
    }

    template <typename T, typename E>
    static std::shared_ptr<observable::IObservable<T, E>> Empty(const observable::ObservableFactory& factory) {
        return std::make_shared<observable::EmptyObservable<T, E>>(factory.GetUtilities()->GetDisposableFactory(),
                                                                   factory.GetUtilities());
    }
};

}  // namespace dvr
}  // namespace media
}  // namespace tavrin
