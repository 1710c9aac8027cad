#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/IStreamSubscription.h"
#include "Webrtc/ISwitchingStreamStrategy.h"
#include "Webrtc/StreamIdGenerator.h"
#include "Webrtc/StreamSubscriptionFactory.h"

#include <boost/optional.hpp>

#include <memory>

namespace tavrin {
namespace webrtc {

class Stream;

// Makes stream origins, numbering every new stream, subscriptions to any stream and switching
// streams. Owned by a shared pointer from the start.
class StreamFactory : public std::enable_shared_from_this<StreamFactory> {
public:
    StreamFactory(const std::shared_ptr<StreamIdGenerator>& idGenerator,
                  const std::shared_ptr<StreamSubscriptionFactory>& subscriptionFactory,
                  const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                  const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                  const std::shared_ptr<logging::Logger>& logger);

    // A new stream with a fresh identifier; fails when the description has more than one media section.
    std::shared_ptr<IStreamOrigin> CreateStreamOrigin(const std::shared_ptr<protocol::sdp::Sdp>& sdp) const;
    std::shared_ptr<IStreamOrigin> CreateStreamOrigin(protocol::rtp::StreamIdentifier identifier,
                                                      const std::shared_ptr<Stream>& stream) const;
    // The stream decides what kind of subscription it gives.
    std::shared_ptr<IStreamSubscription> CreateStreamSubscription(const std::shared_ptr<IStream>& stream) const;
    std::shared_ptr<IStreamOrigin> CreateSwitchingStreamOrigin(
        const std::shared_ptr<ISwitchingStreamStrategy>& strategy, const std::shared_ptr<logging::Logger>& logger,
        const boost::optional<std::shared_ptr<threading::ThreadsafeDispatcher>>& dispatcher) const;

private:
    const std::shared_ptr<StreamIdGenerator> idGenerator_;
    const std::shared_ptr<StreamSubscriptionFactory> subscriptionFactory_;
    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace webrtc
}  // namespace tavrin
