/*
 * Puts a chain of payload filters in front of a render device and returns the result as a render
 * device again. Both overloads fill a new pipeline builder with the filters, then give it to a
 * wrapper together with the device and a new state object. The overloads differ in the wrapper
 * they create, so a video device stays usable as one.
 */
#include "Media/RenderDeviceUtilities.h"

#include "Media/RenderDeviceState.h"
#include "Media/RenderDeviceWithPipelineWrapper.h"
#include "Media/Video/VideoRenderDeviceWithPipelineWrapper.h"

#include "Pipeline/PayloadPipelineFactory2.h"

namespace tavrin {
namespace media {

std::shared_ptr<IRenderDevice> RenderDeviceUtilities::AddFiltersBeforeRenderDevice(
    const std::shared_ptr<IRenderDevice>& device,
    const std::vector<std::shared_ptr<pipeline::ISharedPayloadFilter>>& filters,
    const std::shared_ptr<logging::Logger>& logger) const {
    // The builder must be new for each call, because the wrapper adds a device-specific sink
    // filter to it.
    const auto builder = payloadPipelineFactory_->CreatePayloadPipelineBuilder();
    // Filters are added in vector order. An empty vector is allowed and leaves just the sink that
    // the wrapper appends.
    for (const auto& filter : filters) {
        builder->AddFilter(filter);
    }
    return std::make_shared<RenderDeviceWithPipelineWrapper>(device, builder,
                                                             std::make_shared<RenderDeviceState>(eventHandlerFactory_),
                                                             payloadPipelineRenderDeviceFactory_, logger);
}

std::shared_ptr<video::IVideoRenderDevice> RenderDeviceUtilities::AddFiltersBeforeRenderDevice(
    const std::shared_ptr<video::IVideoRenderDevice>& device,
    const std::vector<std::shared_ptr<pipeline::ISharedPayloadFilter>>& filters,
    const std::shared_ptr<logging::Logger>& logger) const {
    const auto builder = payloadPipelineFactory_->CreatePayloadPipelineBuilder();
    for (const auto& filter : filters) {
        builder->AddFilter(filter);
    }
    // This wrapper takes the state before the device, unlike the general one above.
    return std::make_shared<video::VideoRenderDeviceWithPipelineWrapper>(
        std::make_shared<RenderDeviceState>(eventHandlerFactory_), device, builder, payloadPipelineRenderDeviceFactory_,
        logger);
}

}  // namespace media
}  // namespace tavrin
