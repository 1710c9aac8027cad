#pragma once

#include "Media/Video/IVideoRenderDevice.h"

namespace tavrin {
namespace media {

// Renders nothing and offers no controls; serves as audio and as video device.
class NullRenderDevice final : public video::IVideoRenderDevice {
public:
    void Render(const std::shared_ptr<pipeline::Payload>&) override {}
    std::shared_ptr<IRenderDeviceState> GetState() const override { return nullptr; }
    std::shared_ptr<IRenderDeviceControl> GetRenderDeviceControls() override { return nullptr; }
};

}  // namespace media
}  // namespace tavrin
