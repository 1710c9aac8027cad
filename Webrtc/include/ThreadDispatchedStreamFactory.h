/*
 * Wraps an origin or a subscription for use on a given dispatcher, as two independent const
 * operations that share the collaborators given at construction. An instance has to be owned by a
 * shared pointer before shared_from_this can be used on it.
 */
#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Threading/ThreadsafeDispatcher.h"
#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/IStreamSubscription.h"
#include "Webrtc/StreamSubscriptionFactory.h"

#include <memory>

namespace tavrin {
namespace webrtc {

// Makes the decorators that move a stream's events and publications onto a dispatcher, with a
// logging decorator around them while debug logging is enabled.
class ThreadDispatchedStreamFactory : public std::enable_shared_from_this<ThreadDispatchedStreamFactory> {
public:
    ThreadDispatchedStreamFactory(const std::shared_ptr<StreamSubscriptionFactory>& subscriptionFactory,
                                  const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                                  const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory);

    // Dispatcher and logger are given per call and not stored in the factory, so one factory can
    // serve streams on different dispatchers.
    std::shared_ptr<IStreamOrigin> CreateThreadDispatchedStreamOrigin(
        const std::shared_ptr<IStreamOrigin>& origin,
        const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
        const std::shared_ptr<logging::Logger>& logger) const;
    std::shared_ptr<IStreamSubscription> CreateThreadDispatchedStreamSubscription(
        const std::shared_ptr<IStreamSubscription>& subscription,
        const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
        const std::shared_ptr<logging::Logger>& logger) const;

private:
    // Points to a non-const factory, unlike the two below, so its non-const methods stay callable
    // even from the const creation methods.
    const std::shared_ptr<StreamSubscriptionFactory> subscriptionFactory_;
    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
};

}  // namespace webrtc
}  // namespace tavrin
