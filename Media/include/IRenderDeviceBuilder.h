#pragma once

#include <memory>

namespace tavrin {
namespace media {

class IRenderDevice;

// Builds a render device.
class IRenderDeviceBuilder {
public:
    virtual ~IRenderDeviceBuilder() = default;

    virtual std::shared_ptr<IRenderDevice> BuildRenderDevice() = 0;
};

}  // namespace media
}  // namespace tavrin
