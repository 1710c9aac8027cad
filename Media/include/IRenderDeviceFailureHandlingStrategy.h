#pragma once

#include <memory>

namespace tavrin {
namespace media {
class IRenderDevice;

// Reacts to the failure of a render device.
class IRenderDeviceFailureHandlingStrategy {
public:
    virtual ~IRenderDeviceFailureHandlingStrategy() = default;

    virtual void FailureOccurred(const std::weak_ptr<IRenderDevice>& renderDevice) = 0;
};

}  // namespace media
}  // namespace tavrin
