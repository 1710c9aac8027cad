/*
 * Builds stream origins and subscriptions from the collaborators it was given once. A plain origin
 * is made in two steps, first the Stream core with a fresh identifier and then the StreamOrigin
 * around it, with a logging wrapper on top if debug logging is on. A switching origin comes from
 * SwitchingStream and gets this factory as well, so that it can create further streams itself.
 */
#include "Webrtc/StreamFactory.h"

#include "Common/Logging/LoggingConfigurationProvider.h"
#include "LoggingStreamOrigin.h"
#include "Stream.h"
#include "StreamOrigin.h"
#include "SwitchingStream.h"

namespace tavrin {
namespace webrtc {

// logger_ is used only for the logging wrapper; a switching stream logs to the logger its caller
// passes in.
StreamFactory::StreamFactory(const std::shared_ptr<StreamIdGenerator>& idGenerator,
                             const std::shared_ptr<StreamSubscriptionFactory>& subscriptionFactory,
                             const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                             const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                             const std::shared_ptr<logging::Logger>& logger)
    : idGenerator_(idGenerator),
      subscriptionFactory_(subscriptionFactory),
      eventHandlerFactory_(eventHandlerFactory),
      disposableFactory_(disposableFactory),
      logger_(logger) {}

// A null or empty description is accepted and gives a stream in kGathering. One with several media
// sections makes the Stream constructor fail, by which time an identifier has already been drawn.
std::shared_ptr<IStreamOrigin> StreamFactory::CreateStreamOrigin(const std::shared_ptr<protocol::sdp::Sdp>& sdp) const {
    const protocol::rtp::StreamIdentifier id(idGenerator_->Next());
    auto stream = std::make_shared<Stream>(id, sdp, eventHandlerFactory_, disposableFactory_);
    // Goes through the other overload, so both ways of creating an origin treat logging alike.
    return CreateStreamOrigin(stream->GetStreamId(), stream);
}

// Puts a new origin around an existing core, which the caller may go on sharing.
std::shared_ptr<IStreamOrigin> StreamFactory::CreateStreamOrigin(protocol::rtp::StreamIdentifier identifier,
                                                                 const std::shared_ptr<Stream>& stream) const {
    auto origin = std::make_shared<StreamOrigin>(subscriptionFactory_, disposableFactory_, identifier, stream);
    // Read once per origin: switching debug logging on or off later does not add or remove the
    // wrapper of an origin that already exists.
    if (logging::LoggingConfigurationProvider::debugLoggingEnabled.load()) {
        return LoggingStreamOrigin::CreateLoggingStreamOrigin(subscriptionFactory_, origin, logger_,
                                                              eventHandlerFactory_, disposableFactory_);
    }
    return origin;
}

std::shared_ptr<IStreamSubscription> StreamFactory::CreateStreamSubscription(
    const std::shared_ptr<IStream>& stream) const {
    // The stream itself makes the subscription, with no optional settings supplied. It has to be
    // an origin or a subscription, because the Stream core refuses this call.
    return stream->CreateStreamSubscription(boost::none, boost::none, boost::none, boost::none);
}

std::shared_ptr<IStreamOrigin> StreamFactory::CreateSwitchingStreamOrigin(
    const std::shared_ptr<ISwitchingStreamStrategy>& strategy, const std::shared_ptr<logging::Logger>& logger,
    const boost::optional<std::shared_ptr<threading::ThreadsafeDispatcher>>& dispatcher) const {
    // Two identifiers are drawn, one for the stream and one for its own subscription, so the two
    // differ as long as the generator does not repeat itself. Separate statements fix the order in
    // which they are drawn.
    const protocol::rtp::StreamIdentifier streamId(idGenerator_->Next());
    const protocol::rtp::SubscriptionStreamIdentifier subscriptionId(idGenerator_->Next());
    // Works only if this factory is itself owned by a shared_ptr; the switching stream is given
    // that ownership to share.
    const auto self = shared_from_this();
    return SwitchingStream::CreateSwitchingStream(dispatcher, streamId, subscriptionId, strategy, self,
                                                  eventHandlerFactory_, disposableFactory_, logger);
}

}  // namespace webrtc
}  // namespace tavrin
