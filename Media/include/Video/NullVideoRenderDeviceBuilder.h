#pragma once

#include "Media/Video/IVideoRenderDevice.h"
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
    NullVideoRenderDeviceBuilder(const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                                 const std::shared_ptr<observable::ObservableFactory>& observableFactory)
        : eventHandlerFactory_(eventHandlerFactory), observableFactory_(observableFactory) {}

    const std::shared_ptr<const event::EventHandlerFactory>& GetEventHandlerFactory() const {
        return eventHandlerFactory_;
    }
    const std::shared_ptr<observable::ObservableFactory>& GetObservableFactory() const { return observableFactory_; }

    // The device shows nothing, so it needs no layer and reports none.
    std::shared_ptr<IRenderDevice> BuildRenderDevice() override { return BuildVideoRenderDevice(); }
    IVideoRenderDeviceBuilder& WithNativeRenderLayer(const std::shared_ptr<NativeRenderLayerReference>&) override {
        return *this;
    }
    IVideoRenderDeviceBuilder& WithNativeRenderLayerReadyCallback(const NativeRenderLayerReadyCallback&) override {
        return *this;
    }
    IVideoRenderDeviceBuilder& WithAspectRatioMode(AspectRatioMode) override { return *this; }
    IVideoRenderDeviceBuilder& WithAutoMirroring() override { return *this; }
    IVideoRenderDeviceBuilder& WithPreferredRenderDeviceType(VideoRenderDeviceType) override { return *this; }
    // A new device that drops every frame, with a state of its own on which nothing is raised.
    std::shared_ptr<IVideoRenderDevice> BuildVideoRenderDevice() override;

private:
    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<observable::ObservableFactory> observableFactory_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
