/*
 * Wraps a stream origin or subscription in a decorator tied to a dispatcher and, when debug
 * logging is on, wraps that decorator once more in a logging one. Both methods follow the same two
 * steps, and callers see only the common interface, so they cannot tell from the type whether the
 * logging layer is present.
 */
#include "Webrtc/ThreadDispatchedStreamFactory.h"

#include "Common/Logging/LoggingConfigurationProvider.h"
#include "LoggingStreamOrigin.h"
#include "LoggingStreamSubscription.h"
#include "ThreadDispatchedStreamOrigin.h"
#include "ThreadDispatchedStreamSubscription.h"

namespace tavrin {
namespace webrtc {

ThreadDispatchedStreamFactory::ThreadDispatchedStreamFactory(
    const std::shared_ptr<StreamSubscriptionFactory>& subscriptionFactory,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory)
    : subscriptionFactory_(subscriptionFactory),
      eventHandlerFactory_(eventHandlerFactory),
      disposableFactory_(disposableFactory) {}

std::shared_ptr<IStreamOrigin> ThreadDispatchedStreamFactory::CreateThreadDispatchedStreamOrigin(
    const std::shared_ptr<IStreamOrigin>& origin, const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
    const std::shared_ptr<logging::Logger>& logger) const {
    auto decorator = ThreadDispatchedStreamOrigin::CreateThreadDispatchedStreamOrigin(
        subscriptionFactory_, origin, dispatcher, eventHandlerFactory_, disposableFactory_);
    // The flag is read once per created stream: switching debug logging on or off later leaves
    // existing streams as they were built. The logging layer goes outermost, so a caller's use of
    // the stream meets it before the dispatching decorator. With the flag off, the logger argument
    // is not used.
    if (logging::LoggingConfigurationProvider::debugLoggingEnabled.load()) {
        return LoggingStreamOrigin::CreateLoggingStreamOrigin(subscriptionFactory_, decorator, logger,
                                                              eventHandlerFactory_, disposableFactory_);
    }
    return decorator;
}

std::shared_ptr<IStreamSubscription> ThreadDispatchedStreamFactory::CreateThreadDispatchedStreamSubscription(
    const std::shared_ptr<IStreamSubscription>& subscription,
    const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
    const std::shared_ptr<logging::Logger>& logger) const {
    auto decorator = ThreadDispatchedStreamSubscription::CreateThreadDispatchedStreamSubscription(
        subscriptionFactory_, subscription, dispatcher, eventHandlerFactory_, disposableFactory_);
    // Same layering as for origins; keep the two in step, or origins and subscriptions would log
    // from different sides of the dispatcher.
    if (logging::LoggingConfigurationProvider::debugLoggingEnabled.load()) {
        return LoggingStreamSubscription::CreateLoggingStreamSubscription(subscriptionFactory_, decorator, logger,
                                                                          eventHandlerFactory_, disposableFactory_);
    }
    return decorator;
}

}  // namespace webrtc
}  // namespace tavrin
