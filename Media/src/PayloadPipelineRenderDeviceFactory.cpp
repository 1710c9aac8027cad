#include "Media/PayloadPipelineRenderDeviceFactory.h"

#include "Media/PayloadPipelineRenderDevice.h"

namespace tavrin {
namespace media {

std::shared_ptr<IRenderDevice> PayloadPipelineRenderDeviceFactory::CreatePayloadPipelineRenderDevice(
    const std::shared_ptr<IRenderDeviceState>& state,
    const std::shared_ptr<pipeline::IPayloadPipeline2<pipeline::SharedPayloadFlow>>& pipeline,
    const boost::optional<std::shared_ptr<logging::Logger>>& /*logger*/) const {
    return std::make_shared<PayloadPipelineRenderDevice>(state, pipeline);
}

}  // namespace media
}  // namespace tavrin
