#pragma once

#include "Common/Disposable/IWrappableInDisposable.h"

#include <memory>

namespace tavrin {
namespace pipeline {
class Payload;
}  // namespace pipeline
namespace media {

class IRenderDeviceControl;
class IRenderDeviceState;

// Where a source's or a pipeline's payloads are shown or played.
class IRenderDevice : public disposable::IWrappableInDisposable {
public:
    virtual void Render(const std::shared_ptr<pipeline::Payload>& payload) = 0;
    // The state through which the device reports.
    virtual std::shared_ptr<IRenderDeviceState> GetState() const = 0;
    // Device-specific controls; empty when the device has none.
    virtual std::shared_ptr<IRenderDeviceControl> GetRenderDeviceControls() = 0;
};

}  // namespace media
}  // namespace tavrin
