/*
 * Puts off subscribing to a source until a timer fires, unless the delay is under a microsecond.
 * The subscriber waits inside the timer's handler, which later hands it to the source. The handler
 * and the disposal action may overlap and meet only through two shared atomic holders: one offers
 * the source until disposal clears it, the other keeps the upstream subscription once there is
 * one.
 */
#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Environment/ITimer.h"
#include "Common/Network/ITimerFactory.h"
#include "Common/Observable/IObservable.h"
#include "Common/System/AtomicOptional.h"
#include "Common/System/AtomicSharedPtr.h"

#include <chrono>
#include <memory>
#include <utility>

namespace tavrin {
namespace observable {

// Subscribes to its source only when a timer of the delay has fired. Disposing before then stops the timer and
// the source is never subscribed; disposing afterwards ends the upstream subscription.
template <typename ObservableType, typename ErrorType>
class DelaySubscriptionObservable : public IObservable<ObservableType, ErrorType> {
public:
    using SourcePointer = std::shared_ptr<IObservable<ObservableType, ErrorType>>;

    DelaySubscriptionObservable(const std::chrono::microseconds& delay,
                                const std::shared_ptr<network::ITimerFactory>& timerFactory,
                                const std::shared_ptr<const ObservableUtilities>& utilities,
                                const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                                const SourcePointer& source)
        : delay_(delay),
          timerFactory_(timerFactory),
          utilities_(utilities),
          disposableFactory_(disposableFactory),
          source_(source) {}

    std::unique_ptr<disposable::IDisposable> Subscribe(Subscriber<ObservableType, ErrorType>&& subscriber) override {
        // Zero and negative delays also take this path: the source is subscribed on the calling
        // thread and its own disposable is returned. A delay of exactly 1 microsecond already uses
        // the timer.
        if (delay_ < std::chrono::microseconds(1)) {
            return source_->Subscribe(std::move(subscriber));
        }
        std::shared_ptr<environment::ITimer> timer = timerFactory_->CreateTimer(delay_, "");
        auto subscriptionHolder = std::make_shared<SubscriptionHolder>();
        auto sourceHolder = std::make_shared<SourceHolder>(boost::make_optional(source_));

        timer->RegisterTimeoutHandler([subscriptionHolder, sourceHolder, subscriber = std::move(subscriber)](
                                          const std::shared_ptr<environment::ITimer>&) mutable {
            // The first run empties both captured holders, so a repeated timeout ends here instead
            // of using a moved-from subscriber.
            if (!subscriptionHolder) {
                return;
            }
            if (const boost::optional<SourcePointer> source = sourceHolder->Load()) {
                std::shared_ptr<disposable::IDisposable> subscription = (*source)->Subscribe(std::move(subscriber));
                subscriptionHolder->Store(std::move(subscription));
                // Disposal may have cleared the source after it was loaded above, and may have
                // emptied the subscription holder before this store. In that case nobody else
                // would drop the subscription.
                if (!sourceHolder->Load()) {
                    subscriptionHolder->Store(nullptr);  // disposed while subscribing
                }
            }
            subscriptionHolder.reset();
            sourceHolder.reset();
        });
        // Started only after the handler is registered, so that even a very short delay cannot
        // expire without one.
        timer->Start();

        return disposableFactory_->CreateAllDisposable(
            [timer = std::move(timer), subscriptionHolder, sourceHolder]() mutable {
                // Must come first: a handler that has not yet loaded the source then never
                // subscribes, and one already subscribing notices after its store. If this came
                // last, a subscription stored after the holder was emptied could stay alive.
                sourceHolder->Store(boost::none);
                timer->Stop();
                timer.reset();
                subscriptionHolder->Store(nullptr);
            });
    }

    const std::shared_ptr<const ObservableUtilities>& GetUtilities() const override { return utilities_; }

private:
    using SubscriptionHolder = system::AtomicSharedPtr<disposable::IDisposable>;
    using SourceHolder = system::AtomicOptional<SourcePointer>;

    const std::chrono::microseconds delay_;
    const std::shared_ptr<network::ITimerFactory> timerFactory_;
    const std::shared_ptr<const ObservableUtilities> utilities_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const SourcePointer source_;
};

}  // namespace observable
}  // namespace tavrin
