#pragma once

#include "Pipeline/PayloadFlows.h"

#include <memory>

namespace tavrin {
namespace disposable {
class DisposableFactory;
}  // namespace disposable
namespace event {
class EventHandlerFactory;
}  // namespace event
namespace logging {
class Logger;
}  // namespace logging
namespace memory {
class BufferFactory;
}  // namespace memory
namespace pipeline {
class PayloadFactory;
template <typename T>
class PayloadPipelineFactory2;
}  // namespace pipeline
namespace media {
class PayloadPipelineRenderDeviceFactory;

namespace converter {
// Converts audio between media protocols inside the stream conversion strategies.
class AudioConverter final {
public:
    AudioConverter(const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                   const std::shared_ptr<pipeline::PayloadFactory>& payloadFactory,
                   const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                   const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>&
                       payloadPipelineFactory,
                   const std::shared_ptr<media::PayloadPipelineRenderDeviceFactory>& payloadPipelineRenderDeviceFactory,
                   const std::shared_ptr<event::EventHandlerFactory>& eventHandlerFactory,
                   const std::shared_ptr<logging::Logger>& logger)
        : disposableFactory_(disposableFactory),
          payloadFactory_(payloadFactory),
          bufferFactory_(bufferFactory),
          payloadPipelineFactory_(payloadPipelineFactory),
          payloadPipelineRenderDeviceFactory_(payloadPipelineRenderDeviceFactory),
          eventHandlerFactory_(eventHandlerFactory),
          logger_(logger) {}

    const std::shared_ptr<const disposable::DisposableFactory>& GetDisposableFactory() const {
        return disposableFactory_;
    }
    const std::shared_ptr<pipeline::PayloadFactory>& GetPayloadFactory() const { return payloadFactory_; }
    const std::shared_ptr<const memory::BufferFactory>& GetBufferFactory() const { return bufferFactory_; }
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>&
    GetPayloadPipelineFactory() const {
        return payloadPipelineFactory_;
    }
    const std::shared_ptr<media::PayloadPipelineRenderDeviceFactory>& GetPayloadPipelineRenderDeviceFactory() const {
        return payloadPipelineRenderDeviceFactory_;
    }
    const std::shared_ptr<event::EventHandlerFactory>& GetEventHandlerFactory() const { return eventHandlerFactory_; }
    const std::shared_ptr<logging::Logger>& GetLogger() const { return logger_; }

private:
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>> payloadPipelineFactory_;
    const std::shared_ptr<media::PayloadPipelineRenderDeviceFactory> payloadPipelineRenderDeviceFactory_;
    const std::shared_ptr<event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace converter
}  // namespace media
}  // namespace tavrin
