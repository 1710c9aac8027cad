#pragma once

#include "Pipeline/PayloadFlows.h"

#include <memory>
#include <vector>

namespace tavrin {
namespace event {
class EventHandlerFactory;
}  // namespace event
namespace logging {
class Logger;
}  // namespace logging
namespace pipeline {
template <typename T>
class PayloadPipelineFactory2;
}  // namespace pipeline
namespace media {
class IRenderDevice;
class PayloadPipelineRenderDeviceFactory;
namespace video {
class IVideoRenderDevice;
}  // namespace video

// Helpers that renderers share.
class RenderDeviceUtilities final {
public:
    RenderDeviceUtilities(const std::shared_ptr<event::EventHandlerFactory>& eventHandlerFactory,
                          const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>&
                              payloadPipelineFactory,
                          const std::shared_ptr<PayloadPipelineRenderDeviceFactory>& payloadPipelineRenderDeviceFactory)
        : eventHandlerFactory_(eventHandlerFactory),
          payloadPipelineFactory_(payloadPipelineFactory),
          payloadPipelineRenderDeviceFactory_(payloadPipelineRenderDeviceFactory) {}

    // A device that passes every payload through the filters, in order, and then into the device. Its
    // state is a new one of its own; events the device raises on its own state are not seen there.
    std::shared_ptr<IRenderDevice> AddFiltersBeforeRenderDevice(
        const std::shared_ptr<IRenderDevice>& device,
        const std::vector<std::shared_ptr<pipeline::ISharedPayloadFilter>>& filters,
        const std::shared_ptr<logging::Logger>& logger) const;
    // The same for a video device: the result is a video device whose controls are the device's.
    std::shared_ptr<video::IVideoRenderDevice> AddFiltersBeforeRenderDevice(
        const std::shared_ptr<video::IVideoRenderDevice>& device,
        const std::vector<std::shared_ptr<pipeline::ISharedPayloadFilter>>& filters,
        const std::shared_ptr<logging::Logger>& logger) const;

    const std::shared_ptr<event::EventHandlerFactory>& GetEventHandlerFactory() const { return eventHandlerFactory_; }
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>&
    GetPayloadPipelineFactory() const {
        return payloadPipelineFactory_;
    }
    const std::shared_ptr<PayloadPipelineRenderDeviceFactory>& GetPayloadPipelineRenderDeviceFactory() const {
        return payloadPipelineRenderDeviceFactory_;
    }

private:
    const std::shared_ptr<event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>> payloadPipelineFactory_;
    const std::shared_ptr<PayloadPipelineRenderDeviceFactory> payloadPipelineRenderDeviceFactory_;
};

}  // namespace media
}  // namespace tavrin
