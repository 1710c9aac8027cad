#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/IDisposable.h"
#include "Common/Event/EventHandler.h"
#include "Common/Threading/IFutureContinuation.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace tavrin {
namespace threading {

// Runs the continuations of one promise when it is settled. Registration and settlement decide
// under one lock, so a continuation is either in the event before the trigger or sees the promise
// settled and runs at once; it is never missed and never run twice. The continuations themselves
// run with no lock held.
class PromiseResolvedOrFailedNotifier {
public:
    using SettledEvent = event::EventHandler<>;

    PromiseResolvedOrFailedNotifier(std::shared_ptr<const disposable::DisposableFactory> disposableFactory,
                                    std::shared_ptr<SettledEvent> settledEvent);

    // Calls the delegate at once on this thread when already settled (the result is a
    // NullDisposable); otherwise registers it until the returned registration ends.
    std::unique_ptr<disposable::IDisposable> CallWhenResolvedOrFailed(
        const SettledEvent::InternalDelegateType& delegate);

    // Marks the promise settled and runs every registered continuation on this thread.
    void NotifyResolvedOrFailed();

    bool IsResolvedOrFailed() const { return resolvedOrFailed_.load(); }

    // The listener through which a future runs a continuation it holds weakly. A continuation that
    // is gone is skipped; one that throws is logged at Error, so that the promise still settles
    // completely and the continuations after it still run.
    static SettledEvent::InternalDelegateType MakeContinuationListener(
        const std::weak_ptr<IFutureContinuation>& continuation);

private:
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<SettledEvent> settledEvent_;
    std::mutex mutex_;
    std::atomic<bool> resolvedOrFailed_{false};
};

}  // namespace threading
}  // namespace tavrin
