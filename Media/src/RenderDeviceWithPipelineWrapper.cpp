/*
 * Makes a filter pipeline and the device behind it act as one render device. Construction appends
 * a sink filter that renders on the device, builds the pipeline and wraps it in a pipeline device.
 */
#include "Media/RenderDeviceWithPipelineWrapper.h"

#include "Media/PayloadPipelineRenderDeviceFactory.h"
#include "Media/RenderDeviceSinkFilter.h"

namespace tavrin {
namespace media {

RenderDeviceWithPipelineWrapper::RenderDeviceWithPipelineWrapper(
    const std::shared_ptr<IRenderDevice>& device,
    const std::shared_ptr<pipeline::PayloadPipelineBuilder2<pipeline::SharedPayloadFlow>>& builder,
    const std::shared_ptr<IRenderDeviceState>& state,
    const std::shared_ptr<const PayloadPipelineRenderDeviceFactory>& factory,
    const std::shared_ptr<logging::Logger>& logger)
    : device_(device), pipelineDevice_(ConstructPipelinePlusRenderDevice(device, builder, state, factory, logger)) {}

// Works from its parameters alone, since it runs in the constructor's initializer list.
std::shared_ptr<IRenderDevice> RenderDeviceWithPipelineWrapper::ConstructPipelinePlusRenderDevice(
    const std::shared_ptr<IRenderDevice>& device,
    const std::shared_ptr<pipeline::PayloadPipelineBuilder2<pipeline::SharedPayloadFlow>>& builder,
    const std::shared_ptr<IRenderDeviceState>& state,
    const std::shared_ptr<const PayloadPipelineRenderDeviceFactory>& factory,
    const std::shared_ptr<logging::Logger>& logger) {
    // The sink must come after the caller's filters, because it passes nothing on. It holds the
    // device weakly, so the pipeline alone does not keep the device alive.
    builder->AddFilter(std::make_shared<RenderDeviceSinkFilter>(device));
    return factory->CreatePayloadPipelineRenderDevice(state, builder->BuildPayloadPipeline(), logger);
}

}  // namespace media
}  // namespace tavrin
