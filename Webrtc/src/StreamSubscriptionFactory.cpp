#include "Webrtc/StreamSubscriptionFactory.h"

#include "Common/Logging/LoggingConfigurationProvider.h"
#include "LoggingStreamSubscription.h"
#include "StreamSubscription.h"

namespace tavrin {
namespace webrtc {

StreamSubscriptionFactory::StreamSubscriptionFactory(
    const std::shared_ptr<StreamIdGenerator>& idGenerator, const std::shared_ptr<logging::Logger>& defaultLogger,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory)
    : idGenerator_(idGenerator),
      defaultLogger_(defaultLogger),
      eventHandlerFactory_(eventHandlerFactory),
      disposableFactory_(disposableFactory) {}

std::shared_ptr<IStreamSubscription> StreamSubscriptionFactory::CreateStreamSubscription(
    const std::shared_ptr<IStreamSubscriptionBase>& stream,
    const boost::optional<std::shared_ptr<logging::Logger>>& logger,
    const boost::optional<std::shared_ptr<protocol::sdp::Sdp>>& sdp) const {
    const protocol::rtp::SubscriptionStreamIdentifier subscriptionId(idGenerator_->Next());
    const auto self = shared_from_this();
    const protocol::rtp::StreamIdentifier streamId = stream->GetStreamId();
    auto subscription = StreamSubscription::CreateStreamSubscription(self, eventHandlerFactory_, disposableFactory_,
                                                                     subscriptionId, streamId, stream, logger, sdp);
    if (logging::LoggingConfigurationProvider::debugLoggingEnabled.load()) {
        return LoggingStreamSubscription::CreateLoggingStreamSubscription(shared_from_this(), subscription,
                                                                          logger ? *logger : defaultLogger_,
                                                                          eventHandlerFactory_, disposableFactory_);
    }
    return subscription;
}

}  // namespace webrtc
}  // namespace tavrin
