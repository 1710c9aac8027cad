#pragma once

#include "Media/PayloadPipelineObserver.h"

#include <memory>

namespace tavrin {
namespace event {
class EventHandlerFactory;
}  // namespace event
namespace threading {
class DispatcherFactory;
}  // namespace threading
namespace media {

// Makes the observers of payload pipelines.
class PayloadPipelineObserverFactory final {
public:
    PayloadPipelineObserverFactory(const std::shared_ptr<tavrin::threading::DispatcherFactory>& dispatcherFactory,
                                   const std::shared_ptr<event::EventHandlerFactory>& eventHandlerFactory)
        : dispatcherFactory_(dispatcherFactory), eventHandlerFactory_(eventHandlerFactory) {}

    const std::shared_ptr<tavrin::threading::DispatcherFactory>& GetDispatcherFactory() const {
        return dispatcherFactory_;
    }
    const std::shared_ptr<event::EventHandlerFactory>& GetEventHandlerFactory() const { return eventHandlerFactory_; }

    // A new observer for one pipeline; observers share nothing.
    std::shared_ptr<PayloadPipelineObserver> CreatePayloadPipelineObserver() const {
        return std::make_shared<PayloadPipelineObserver>(eventHandlerFactory_);
    }

private:
    const std::shared_ptr<tavrin::threading::DispatcherFactory> dispatcherFactory_;
    const std::shared_ptr<event::EventHandlerFactory> eventHandlerFactory_;
};

}  // namespace media
}  // namespace tavrin
