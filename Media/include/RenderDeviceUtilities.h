#pragma once

#include "Pipeline/PayloadFlows.h"

#include <memory>

namespace tavrin {
namespace event {
class EventHandlerFactory;
}  // namespace event
namespace pipeline {
template <typename T>
class PayloadPipelineFactory2;
}  // namespace pipeline
namespace media {
class PayloadPipelineRenderDeviceFactory;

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
