#pragma once

#include "Media/IMediaSource.h"

#include "Pipeline/PayloadFlows.h"
#include "Pipeline/PayloadPipelineBuilder2.h"

#include <memory>

namespace tavrin {
namespace event {
class EventHandlerFactory;
}  // namespace event
namespace logging {
class Logger;
}  // namespace logging
namespace media {

class IRenderDevice;
class MediaSourceRenderDeviceAdapter;
class PayloadPipelineRenderDeviceFactory;

// A source behind a payload pipeline: the inner source renders into the pipeline, and what leaves it
// goes to the device attached to this source, or nowhere while none is. The inner source holds the
// pipeline weakly; this object keeps it.
class MediaSourceWithPayloadPipelineBuilder final : public IMediaSource {
public:
    // Appends the last stage to the builder and builds the pipeline; keeps no reference to the builder.
    MediaSourceWithPayloadPipelineBuilder(
        const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
        const std::shared_ptr<IMediaSource>& source,
        const std::shared_ptr<pipeline::PayloadPipelineBuilder2<pipeline::SharedPayloadFlow>>& pipelineBuilder,
        const std::shared_ptr<const PayloadPipelineRenderDeviceFactory>& renderDeviceFactory,
        const std::shared_ptr<logging::Logger>& logger);

    void Attach(const std::weak_ptr<IRenderDevice>& renderDevice) override;
    void Detach() override;
    // The inner source's controls.
    std::shared_ptr<IMediaSourceControl> GetControls() const override;

private:
    const std::shared_ptr<IMediaSource> source_;
    const std::shared_ptr<MediaSourceRenderDeviceAdapter> outputAdapter_;
    const std::shared_ptr<const PayloadPipelineRenderDeviceFactory> renderDeviceFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<IRenderDevice> pipelineRenderDevice_;
};

}  // namespace media
}  // namespace tavrin
