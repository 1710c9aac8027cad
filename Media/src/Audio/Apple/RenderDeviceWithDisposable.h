#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Media/IRenderDevice.h"

#include <memory>

namespace tavrin {
namespace media {
namespace audio {
namespace apple {

// A render device that keeps a registration for as long as it lives, and ends it before it lets the
// device go.
class RenderDeviceWithDisposable final : public IRenderDevice {
public:
    RenderDeviceWithDisposable(std::shared_ptr<IRenderDevice> device,
                               std::unique_ptr<disposable::IDisposable> registration)
        : device_(std::move(device)), registration_(std::move(registration)) {}
    ~RenderDeviceWithDisposable() override { registration_.reset(); }

    void Render(const std::shared_ptr<pipeline::Payload>& payload) override { device_->Render(payload); }
    std::shared_ptr<IRenderDeviceState> GetState() const override { return device_->GetState(); }
    std::shared_ptr<IRenderDeviceControl> GetRenderDeviceControls() override { return nullptr; }

private:
    const std::shared_ptr<IRenderDevice> device_;
    std::unique_ptr<disposable::IDisposable> registration_;
};

}  // namespace apple
}  // namespace audio
}  // namespace media
}  // namespace tavrin
