#pragma once

#include "Media/IRenderDevice.h"

#include "Pipeline/PayloadFlows.h"
#include "Pipeline/PayloadPipelineBuilder2.h"

#include <memory>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace media {

class PayloadPipelineRenderDeviceFactory;

// A render device with filters in front of it: every payload runs through the builder's filters
// before it reaches the wrapped device, which the wrapper keeps alive. Its state is the pipeline's,
// its controls the wrapped device's.
class RenderDeviceWithPipelineWrapper final : public IRenderDevice {
public:
    RenderDeviceWithPipelineWrapper(
        const std::shared_ptr<IRenderDevice>& device,
        const std::shared_ptr<pipeline::PayloadPipelineBuilder2<pipeline::SharedPayloadFlow>>& builder,
        const std::shared_ptr<IRenderDeviceState>& state,
        const std::shared_ptr<const PayloadPipelineRenderDeviceFactory>& factory,
        const std::shared_ptr<logging::Logger>& logger);

    // Ends the builder's filters with a stage that renders into the device, held weakly, and wraps
    // the pipeline in a render device with the state.
    static std::shared_ptr<IRenderDevice> ConstructPipelinePlusRenderDevice(
        const std::shared_ptr<IRenderDevice>& device,
        const std::shared_ptr<pipeline::PayloadPipelineBuilder2<pipeline::SharedPayloadFlow>>& builder,
        const std::shared_ptr<IRenderDeviceState>& state,
        const std::shared_ptr<const PayloadPipelineRenderDeviceFactory>& factory,
        const std::shared_ptr<logging::Logger>& logger);

    void Render(const std::shared_ptr<pipeline::Payload>& payload) override { pipelineDevice_->Render(payload); }
    std::shared_ptr<IRenderDeviceState> GetState() const override { return pipelineDevice_->GetState(); }
    std::shared_ptr<IRenderDeviceControl> GetRenderDeviceControls() override {
        return device_->GetRenderDeviceControls();
    }

private:
    const std::shared_ptr<IRenderDevice> device_;
    const std::shared_ptr<IRenderDevice> pipelineDevice_;
};

}  // namespace media
}  // namespace tavrin
