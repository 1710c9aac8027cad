#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Webrtc/IStreamSubscription.h"
#include "Webrtc/StreamIdGenerator.h"

#include <boost/optional.hpp>

#include <memory>

namespace tavrin {
namespace webrtc {

// Makes every stream subscription and numbers it. Owned by a shared pointer from the start.
class StreamSubscriptionFactory : public std::enable_shared_from_this<StreamSubscriptionFactory> {
public:
    StreamSubscriptionFactory(const std::shared_ptr<StreamIdGenerator>& idGenerator,
                              const std::shared_ptr<logging::Logger>& defaultLogger,
                              const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                              const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory);

    // A subscription on the stream (its core, or a decorator standing in for it); logger is for the
    // logging decorator added while debug logging is enabled, sdp replaces the reported description.
    std::shared_ptr<IStreamSubscription> CreateStreamSubscription(
        const std::shared_ptr<IStreamSubscriptionBase>& stream,
        const boost::optional<std::shared_ptr<logging::Logger>>& logger,
        const boost::optional<std::shared_ptr<protocol::sdp::Sdp>>& sdp) const;

private:
    const std::shared_ptr<StreamIdGenerator> idGenerator_;
    const std::shared_ptr<logging::Logger> defaultLogger_;
    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
};

}  // namespace webrtc
}  // namespace tavrin
