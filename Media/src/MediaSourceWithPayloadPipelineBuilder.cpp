#include "Media/MediaSourceWithPayloadPipelineBuilder.h"

#include "Media/MediaSourceRenderDeviceAdapter.h"
#include "Media/PayloadPipelineRenderDeviceFactory.h"
#include "Media/RenderDeviceSinkFilter.h"
#include "Media/RenderDeviceState.h"

namespace tavrin {
namespace media {

namespace {

std::shared_ptr<IRenderDevice> BuildPipelineDevice(
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<MediaSourceRenderDeviceAdapter>& outputAdapter,
    const std::shared_ptr<pipeline::PayloadPipelineBuilder2<pipeline::SharedPayloadFlow>>& pipelineBuilder,
    const std::shared_ptr<const PayloadPipelineRenderDeviceFactory>& renderDeviceFactory,
    const std::shared_ptr<logging::Logger>& logger) {
    pipelineBuilder->AddFilter(std::make_shared<RenderDeviceSinkFilter>(outputAdapter));
    return renderDeviceFactory->CreatePayloadPipelineRenderDevice(
        std::make_shared<RenderDeviceState>(eventHandlerFactory), pipelineBuilder->BuildPayloadPipeline(), logger);
}

}  // namespace

MediaSourceWithPayloadPipelineBuilder::MediaSourceWithPayloadPipelineBuilder(
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<IMediaSource>& source,
    const std::shared_ptr<pipeline::PayloadPipelineBuilder2<pipeline::SharedPayloadFlow>>& pipelineBuilder,
    const std::shared_ptr<const PayloadPipelineRenderDeviceFactory>& renderDeviceFactory,
    const std::shared_ptr<logging::Logger>& logger)
    : source_(source),
      outputAdapter_(
          std::make_shared<MediaSourceRenderDeviceAdapter>(std::make_shared<RenderDeviceState>(eventHandlerFactory))),
      renderDeviceFactory_(renderDeviceFactory),
      logger_(logger),
      pipelineRenderDevice_(
          BuildPipelineDevice(eventHandlerFactory, outputAdapter_, pipelineBuilder, renderDeviceFactory, logger)) {
    source_->Attach(pipelineRenderDevice_);
}

void MediaSourceWithPayloadPipelineBuilder::Attach(const std::weak_ptr<IRenderDevice>& renderDevice) {
    outputAdapter_->Attach(renderDevice);
}

void MediaSourceWithPayloadPipelineBuilder::Detach() {
    outputAdapter_->Detach();
}

std::shared_ptr<IMediaSourceControl> MediaSourceWithPayloadPipelineBuilder::GetControls() const {
    return source_->GetControls();
}

}  // namespace media
}  // namespace tavrin
