#pragma once

#include "Media/IRenderDeviceControl.h"

#include <boost/optional.hpp>

#include <memory>

namespace tavrin {
namespace media {

// Where a render pipeline delivers its media.
class IRenderDevice {
public:
    virtual ~IRenderDevice() = default;

    // None when the device cannot be changed while it runs.
    virtual boost::optional<std::shared_ptr<IRenderDeviceControl>> GetRenderDeviceControls() const = 0;
};

}  // namespace media
}  // namespace tavrin
