#pragma once

#include "Media/Video/PendingVideoSourceBuilder.h"
#include "Pipeline/PayloadFlows.h"

#include <memory>

namespace tavrin {
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace event {
class EventHandlerFactory;
}  // namespace event
namespace logging {
class Logger;
}  // namespace logging
namespace media {
class MediaFrameReaderWorkerFactory;
class PayloadPipelineRenderDeviceFactory;
namespace video {
class DrawingPrimitiveFactory;
}  // namespace video
}  // namespace media
namespace memory {
class BufferFactory;
}  // namespace memory
namespace pipeline {
class PayloadFactory;
template <typename T>
class PayloadPipelineFactory2;
}  // namespace pipeline
namespace media {
namespace video {

// Builds the video sources of devices that share no video.
class NullVideoSourceBuilder final : public PendingVideoSourceBuilder {
public:
    NullVideoSourceBuilder(
        const std::shared_ptr<video::DrawingPrimitiveFactory>& drawingPrimitiveFactory,
        const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
        const std::shared_ptr<event::EventHandlerFactory>& eventHandlerFactory,
        const std::shared_ptr<pipeline::PayloadFactory>& payloadFactory,
        const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>&
            payloadPipelineFactory,
        const std::shared_ptr<PayloadPipelineRenderDeviceFactory>& payloadPipelineRenderDeviceFactory,
        const std::shared_ptr<environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<const MediaFrameReaderWorkerFactory>& mediaFrameReaderWorkerFactory,
        const std::shared_ptr<logging::Logger>& logger)
        : PendingVideoSourceBuilder("NullVideoSourceBuilder"),
          drawingPrimitiveFactory_(drawingPrimitiveFactory),
          bufferFactory_(bufferFactory),
          eventHandlerFactory_(eventHandlerFactory),
          payloadFactory_(payloadFactory),
          payloadPipelineFactory_(payloadPipelineFactory),
          payloadPipelineRenderDeviceFactory_(payloadPipelineRenderDeviceFactory),
          timeProvider_(timeProvider),
          mediaFrameReaderWorkerFactory_(mediaFrameReaderWorkerFactory),
          logger_(logger) {}

private:
    const std::shared_ptr<video::DrawingPrimitiveFactory> drawingPrimitiveFactory_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>> payloadPipelineFactory_;
    const std::shared_ptr<PayloadPipelineRenderDeviceFactory> payloadPipelineRenderDeviceFactory_;
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<const MediaFrameReaderWorkerFactory> mediaFrameReaderWorkerFactory_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
