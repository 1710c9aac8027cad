#pragma once

#include "Media/IMediaSource.h"
#include "Media/IRenderDevice.h"

#include <memory>
#include <mutex>

namespace tavrin {
namespace media {

// A render device that is also a media source: whatever is rendered into it goes on to the device
// attached to it, or is dropped while none is. Attach and Detach may run on any thread while
// payloads are rendered; the reference is exchanged under a lock that Render holds only to copy it.
class MediaSourceRenderDeviceAdapter final : public IMediaSource, public IRenderDevice {
public:
    explicit MediaSourceRenderDeviceAdapter(const std::shared_ptr<IRenderDeviceState>& state) : state_(state) {}

    void Attach(const std::weak_ptr<IRenderDevice>& renderDevice) override;
    void Detach() override;
    std::shared_ptr<IMediaSourceControl> GetControls() const override { return nullptr; }
    void Render(const std::shared_ptr<pipeline::Payload>& payload) override;
    std::shared_ptr<IRenderDeviceState> GetState() const override { return state_; }
    std::shared_ptr<IRenderDeviceControl> GetRenderDeviceControls() override { return nullptr; }

private:
    const std::shared_ptr<IRenderDeviceState> state_;
    mutable std::mutex renderDeviceMutex_;
    std::weak_ptr<IRenderDevice> renderDevice_;
};

}  // namespace media
}  // namespace tavrin
