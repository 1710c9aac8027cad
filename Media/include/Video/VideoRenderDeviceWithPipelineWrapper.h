#pragma once

#include "Media/RenderDeviceWithPipelineWrapper.h"
#include "Media/Video/IVideoRenderDevice.h"

#include "Pipeline/PayloadFlows.h"
#include "Pipeline/PayloadPipelineBuilder2.h"

#include <memory>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace media {

class PayloadPipelineRenderDeviceFactory;

namespace video {

// A video render device with filters in front of it: every frame runs through the builder's filters
// before it reaches the wrapped device, which the wrapper keeps alive. Its state is the one given,
// its controls and view the wrapped device's.
class VideoRenderDeviceWithPipelineWrapper final : public IVideoRenderDevice {
public:
    VideoRenderDeviceWithPipelineWrapper(
        const std::shared_ptr<IRenderDeviceState>& state, const std::shared_ptr<IVideoRenderDevice>& device,
        const std::shared_ptr<pipeline::PayloadPipelineBuilder2<pipeline::SharedPayloadFlow>>& builder,
        const std::shared_ptr<const PayloadPipelineRenderDeviceFactory>& factory,
        const std::shared_ptr<logging::Logger>& logger)
        : device_(device), wrapper_(device, builder, state, factory, logger) {}

    void Render(const std::shared_ptr<pipeline::Payload>& payload) override { wrapper_.Render(payload); }
    std::shared_ptr<IRenderDeviceState> GetState() const override { return wrapper_.GetState(); }
    std::shared_ptr<IRenderDeviceControl> GetRenderDeviceControls() override {
        return device_->GetRenderDeviceControls();
    }
    std::shared_ptr<DimensionsObservable> GetViewportSizeObservable() const override {
        return device_->GetViewportSizeObservable();
    }
    std::shared_ptr<DimensionsObservable> GetContentSizeObservable() const override {
        return device_->GetContentSizeObservable();
    }
    std::shared_ptr<AspectRatioModeObservable> GetAspectRatioModeObservable() const override {
        return device_->GetAspectRatioModeObservable();
    }

private:
    const std::shared_ptr<IVideoRenderDevice> device_;
    RenderDeviceWithPipelineWrapper wrapper_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
