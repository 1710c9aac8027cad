#pragma once

#include "Media/Video/IVideoRenderDevice.h"

#include <memory>

namespace tavrin {
namespace media {

// Renders nothing and offers no controls; serves as audio and as video device. Its state keeps no
// handlers and raises no events.
class NullRenderDevice final : public video::IVideoRenderDevice {
public:
    // With a state of its own.
    NullRenderDevice();
    explicit NullRenderDevice(const std::shared_ptr<IRenderDeviceState>& state) : state_(state) {}

    void Render(const std::shared_ptr<pipeline::Payload>&) override {}
    std::shared_ptr<IRenderDeviceState> GetState() const override { return state_; }
    std::shared_ptr<IRenderDeviceControl> GetRenderDeviceControls() override { return nullptr; }

private:
    const std::shared_ptr<IRenderDeviceState> state_;
};

}  // namespace media
}  // namespace tavrin
