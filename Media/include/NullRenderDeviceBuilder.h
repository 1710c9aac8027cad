#pragma once

#include "Media/IRenderDeviceBuilder.h"
#include "Media/NullRenderDevice.h"

namespace tavrin {
namespace media {

// Builds render devices that render nothing.
class NullRenderDeviceBuilder final : public IRenderDeviceBuilder {
public:
    std::shared_ptr<IRenderDevice> BuildRenderDevice() override { return std::make_shared<NullRenderDevice>(); }
};

}  // namespace media
}  // namespace tavrin
