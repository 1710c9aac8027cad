/*
 * Builds a video render device that drops its frames, so a pipeline can run where nothing is to be
 * shown.
 */
#include "Media/Video/NullVideoRenderDeviceBuilder.h"

#include "Media/RenderDeviceState.h"
#include "Media/Video/IVideoRenderDevice.h"

namespace tavrin {
namespace media {
namespace video {

namespace {

// Accepts every frame and shows none.
class NullVideoRenderDevice final : public IVideoRenderDevice {
public:
    explicit NullVideoRenderDevice(const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory)
        : state_(std::make_shared<RenderDeviceState>(eventHandlerFactory)) {}

    void Render(const std::shared_ptr<pipeline::Payload>& /*payload*/) override {}
    // A real state object, made once per device, so repeated calls return the same one.
    std::shared_ptr<IRenderDeviceState> GetState() const override { return state_; }
    // There is nothing to control here, so callers have to be ready for null.
    std::shared_ptr<IRenderDeviceControl> GetRenderDeviceControls() override { return nullptr; }

private:
    const std::shared_ptr<RenderDeviceState> state_;
};

}  // namespace

// Each call gives a new device with its own state.
std::shared_ptr<IVideoRenderDevice> NullVideoRenderDeviceBuilder::BuildVideoRenderDevice() {
    return std::make_shared<NullVideoRenderDevice>(eventHandlerFactory_);
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
