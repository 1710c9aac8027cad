#pragma once

#include "Media/IRenderDevice.h"

#include "Pipeline/PayloadFlows.h"

#include <memory>

namespace tavrin {
namespace media {

// A sink handler seen as a render device: every rendered payload goes to the handler.
class RenderDeviceSink final : public IRenderDevice {
public:
    RenderDeviceSink(const std::shared_ptr<IRenderDeviceState>& state, const pipeline::SharedPayloadSinkHandler& sink)
        : state_(state), sink_(sink) {}

    void Render(const std::shared_ptr<pipeline::Payload>& payload) override { sink_(payload); }
    std::shared_ptr<IRenderDeviceState> GetState() const override { return state_; }
    std::shared_ptr<IRenderDeviceControl> GetRenderDeviceControls() override { return nullptr; }

private:
    const std::shared_ptr<IRenderDeviceState> state_;
    const pipeline::SharedPayloadSinkHandler sink_;
};

}  // namespace media
}  // namespace tavrin
