/*
 * Subscribe queues a task that subscribes to the source and at once returns a disposable; the two
 * share a Holder, which outlives the observable if need be. The task stores the subscription there
 * and the disposable clears it, with the cancelled flag settling which of them cleans up when they
 * overlap.
 */
#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Observable/IObservable.h"
#include "Common/System/AtomicSharedPtr.h"
#include "Common/Threading/IDispatcher.h"

#include <atomic>
#include <memory>
#include <utility>

namespace tavrin {
namespace observable {

// Subscribes to its source on the dispatcher; the events then reach the subscriber directly from the source.
// Disposing ends the upstream subscription at once, or prevents it when the dispatcher has not run it yet.
template <typename ObservableType, typename ErrorType>
class SubscribeOnObservable : public IObservable<ObservableType, ErrorType> {
public:
    using SourcePointer = std::shared_ptr<IObservable<ObservableType, ErrorType>>;

    SubscribeOnObservable(const std::shared_ptr<threading::IDispatcher>& dispatcher,
                          const std::shared_ptr<const ObservableUtilities>& utilities,
                          const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                          const SourcePointer& source)
        : dispatcher_(dispatcher), utilities_(utilities), disposableFactory_(disposableFactory), source_(source) {}

    std::unique_ptr<disposable::IDisposable> Subscribe(Subscriber<ObservableType, ErrorType>&& subscriber) override {
        auto holder = std::make_shared<Holder>();
        dispatcher_->Dispatch(
            [holder, source = source_, subscriber = std::move(subscriber)]() mutable {
                if (holder->cancelled.load()) {
                    return;
                }
                // The subscriber is moved out, which is why the lambda is mutable and the task is
                // good for a single run.
                std::shared_ptr<disposable::IDisposable> subscription = source->Subscribe(std::move(subscriber));
                holder->subscription.Store(std::move(subscription));
                // Covers a disposal that falls between the first check and the store: it sets the
                // flag, clears a still empty holder, and only then is the subscription stored.
                // This second check sees the flag and drops it.
                if (holder->cancelled.load()) {
                    holder->subscription.Store(nullptr);  // disposed meanwhile
                }
            },
            __PRETTY_FUNCTION__);
        return disposableFactory_->CreateAllDisposable([holder] {
            // The flag must be set before clearing. In the reverse order the task could store its
            // subscription after the clear, still read false, and leave it in place.
            holder->cancelled.store(true);
            holder->subscription.Store(nullptr);
        });
    }

    const std::shared_ptr<const ObservableUtilities>& GetUtilities() const override { return utilities_; }

private:
    struct Holder {
        system::AtomicSharedPtr<disposable::IDisposable> subscription;
        std::atomic<bool> cancelled{false};
    };

    const std::shared_ptr<threading::IDispatcher> dispatcher_;
    const std::shared_ptr<const ObservableUtilities> utilities_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const SourcePointer source_;
};

}  // namespace observable
}  // namespace tavrin
