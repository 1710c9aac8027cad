#pragma once

#include "Media/IRenderDevice.h"

#include "Pipeline/IPayloadPipeline2.h"
#include "Pipeline/PayloadFlows.h"

#include <memory>

namespace tavrin {
namespace media {

// A payload pipeline seen as a render device: each rendered payload runs through the pipeline on
// the calling thread.
class PayloadPipelineRenderDevice final : public IRenderDevice {
public:
    PayloadPipelineRenderDevice(
        const std::shared_ptr<IRenderDeviceState>& state,
        const std::shared_ptr<pipeline::IPayloadPipeline2<pipeline::SharedPayloadFlow>>& pipeline)
        : state_(state), pipeline_(pipeline) {}

    void Render(const std::shared_ptr<pipeline::Payload>& payload) override { pipeline_->ApplyFilters(payload); }
    std::shared_ptr<IRenderDeviceState> GetState() const override { return state_; }
    std::shared_ptr<IRenderDeviceControl> GetRenderDeviceControls() override { return nullptr; }

private:
    const std::shared_ptr<IRenderDeviceState> state_;
    const std::shared_ptr<pipeline::IPayloadPipeline2<pipeline::SharedPayloadFlow>> pipeline_;
};

}  // namespace media
}  // namespace tavrin
