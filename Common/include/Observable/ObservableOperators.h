/*
 * Static helpers that assemble observables from the factory or from the utilities of an existing
 * source. The one-value and failing ones capture their argument by copy and replay it to every
 * subscriber. Catch is the only one with state of its own: each subscription gets an object that
 * collects the subscriptions to the source and to the fallback, so that one disposal ends both,
 * even if it comes while the fallback is being subscribed to.
 */
#pragma once

#include "Common/Disposable/NullDisposable.h"
#include "Common/Observable/EmptyObservable.h"
#include "Common/Observable/IObservable.h"
#include "Common/Observable/MappedObservable.h"
#include "Common/Observable/ObservableFactory.h"

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace tavrin {
namespace observable {

// Operators beyond those of IObservable for the modules above Common: one-value, empty and failing
// observables, which deliver on the subscribing thread inside Subscribe and hand back a disposable that
// does nothing; maps that change the error type; and a catch that continues on another observable.
class ObservableOperators final {
public:
    template <typename Output, typename OutputError, typename Input, typename InputError, typename ValueMapper,
              typename ErrorMapper>
    static std::shared_ptr<IObservable<Output, OutputError>> MapWithError(
        const std::shared_ptr<IObservable<Input, InputError>>& source, const ValueMapper& valueMapper,
        const ErrorMapper& errorMapper) {
        // Taken from the source, which therefore must not be null; no factory is needed for this
        // operator.
        const auto& utilities = source->GetUtilities();
        return std::make_shared<MappedObservable<ValueMapper, ErrorMapper, Input, Output, InputError, OutputError>>(
            valueMapper, errorMapper, source, utilities->GetDisposableFactory(), utilities);
    }

    template <typename T, typename E>
    static std::shared_ptr<IObservable<T, E>> Just(const ObservableFactory& factory, const T& value) {
        return factory.CreateObservable<T, E>([value](const std::shared_ptr<ISubscriber<T, E>>& subscriber) {
            // Both calls finish before the subscriber's disposable exists, so disposing it cannot
            // hold back either event.
            subscriber->OnNext(value);
            subscriber->OnCompleted();
            return std::unique_ptr<disposable::IDisposable>(std::make_unique<disposable::NullDisposable>());
        });
    }

    template <typename T, typename E>
    static std::shared_ptr<IObservable<T, E>> Throw(const ObservableFactory& factory, const E& error) {
        return factory.CreateObservable<T, E>([error](const std::shared_ptr<ISubscriber<T, E>>& subscriber) {
            // The error is the only event: no value precedes it and no completion follows.
            subscriber->OnError(error);
            return std::unique_ptr<disposable::IDisposable>(std::make_unique<disposable::NullDisposable>());
        });
    }

    template <typename T, typename E>
    static std::shared_ptr<IObservable<T, E>> Empty(const ObservableFactory& factory) {
        // Made directly, without a subscribe function; the factory only supplies the utilities and
        // the disposable factory they hold.
        return std::make_shared<EmptyObservable<T, E>>(factory.GetUtilities()->GetDisposableFactory(),
                                                       factory.GetUtilities());
    }

    // Values and completion of source pass; its error is handed to handler, and the subscriber goes
    // on with the observable the handler returns.
    template <typename T, typename E, typename Handler>
    static std::shared_ptr<IObservable<T, E>> Catch(const ObservableFactory& factory,
                                                    const std::shared_ptr<IObservable<T, E>>& source,
                                                    const Handler& handler) {
        const auto disposableFactory = source->GetUtilities()->GetDisposableFactory();
        return factory.CreateObservable<T, E>(
            [source, handler, disposableFactory](const std::shared_ptr<ISubscriber<T, E>>& subscriber) {
                const auto state = std::make_shared<CatchState>();
                // The state will own the upstream subscription, whose error callback refers to the
                // state; a strong pointer there could keep both alive in a cycle.
                const std::weak_ptr<CatchState> weakState = state;
                auto upstream = source->Subscribe(
                    Subscriber<T, E>([subscriber](const T& value) { subscriber->OnNext(value); },
                                     [subscriber] { subscriber->OnCompleted(); },
                                     [subscriber, handler, weakState](const E& error) {
                                         // Runs on the thread that delivers the error. The handler
                                         // is called through a const copy, so its call operator
                                         // must be const, and the observable it returns must not
                                         // be null.
                                         const std::shared_ptr<IObservable<T, E>> next = handler(error);
                                         // The fallback's own error goes straight to the
                                         // subscriber, so the handler runs for errors of the
                                         // source but not for those of its replacement.
                                         auto fallback = next->Subscribe(Subscriber<T, E>(
                                             [subscriber](const T& value) { subscriber->OnNext(value); },
                                             [subscriber] { subscriber->OnCompleted(); },
                                             [subscriber](const E& nextError) { subscriber->OnError(nextError); }));
                                         // If the client has gone and the state with it, the
                                         // fallback subscription is destroyed when this callback
                                         // returns. If the state is alive but already disposed,
                                         // Keep drops the subscription instead.
                                         if (const auto alive = weakState.lock()) {
                                             alive->Keep(std::move(fallback));
                                         }
                                     }));
                // If the source fails inside Subscribe, the fallback has been kept before the
                // upstream subscription; the state accepts them in either order.
                state->Keep(std::move(upstream));
                // This callback holds the lasting strong reference to the state, as the local one
                // ends when the subscribe function returns.
                return disposableFactory->CreateAllDisposable([state] { state->DisposeAll(); });
            });
    }

private:
    // Settles the race between disposal and a subscription that is still being made: what arrives
    // before DisposeAll is stored and ended there, what arrives later is ended on arrival.
    class CatchState {
    public:
        void Keep(std::unique_ptr<disposable::IDisposable>&& subscription) {
            std::unique_lock<std::mutex> lock(mutex_);
            if (disposed_) {
                // Ending a subscription can run other code, including code that comes back to this
                // state, so the mutex is released first.
                lock.unlock();
                subscription.reset();
                return;
            }
            subscriptions_.push_back(std::move(subscription));
        }

        void DisposeAll() {
            std::vector<std::unique_ptr<disposable::IDisposable>> subscriptions;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                disposed_ = true;
                // Emptying the member under the lock means a repeated call finds nothing left to
                // end, and the subscriptions are destroyed after the lock is released.
                subscriptions.swap(subscriptions_);
            }
            subscriptions.clear();
        }

    private:
        std::mutex mutex_;
        // Never returns to false, so a state cannot be used again after disposal.
        bool disposed_ = false;
        std::vector<std::unique_ptr<disposable::IDisposable>> subscriptions_;
    };
};

}  // namespace observable
}  // namespace tavrin
