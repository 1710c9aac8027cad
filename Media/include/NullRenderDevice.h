#pragma once

#include "Media/Video/IVideoRenderDevice.h"

namespace tavrin {
namespace media {

// Renders nothing and offers no controls; serves as audio and as video device.
class NullRenderDevice final : public video::IVideoRenderDevice {
public:
    boost::optional<std::shared_ptr<IRenderDeviceControl>> GetRenderDeviceControls() const override {
        return boost::none;
    }
};

}  // namespace media
}  // namespace tavrin
