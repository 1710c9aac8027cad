#pragma once

#include "Media/Video/IVideoRenderDeviceBuilder.h"

#include <memory>

namespace tavrin {
namespace event {
class EventHandlerFactory;
}  // namespace event
namespace observable {
class ObservableFactory;
}  // namespace observable
namespace media {
namespace video {

// Builds video render devices that show nothing.
class NullVideoRenderDeviceBuilder final : public IVideoRenderDeviceBuilder {
public:
    NullVideoRenderDeviceBuilder(const std::shared_ptr<event::EventHandlerFactory>& eventHandlerFactory,
                                 const std::shared_ptr<observable::ObservableFactory>& observableFactory)
        : eventHandlerFactory_(eventHandlerFactory), observableFactory_(observableFactory) {}

    const std::shared_ptr<event::EventHandlerFactory>& GetEventHandlerFactory() const { return eventHandlerFactory_; }
    const std::shared_ptr<observable::ObservableFactory>& GetObservableFactory() const { return observableFactory_; }

private:
    const std::shared_ptr<event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<observable::ObservableFactory> observableFactory_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
