#include "Media/MediaSourceRenderDeviceAdapter.h"

namespace tavrin {
namespace media {

void MediaSourceRenderDeviceAdapter::Attach(const std::weak_ptr<IRenderDevice>& renderDevice) {
    std::lock_guard<std::mutex> lock(renderDeviceMutex_);
    renderDevice_ = renderDevice;
}

void MediaSourceRenderDeviceAdapter::Detach() {
    std::lock_guard<std::mutex> lock(renderDeviceMutex_);
    renderDevice_.reset();
}

void MediaSourceRenderDeviceAdapter::Render(const std::shared_ptr<pipeline::Payload>& payload) {
    std::shared_ptr<IRenderDevice> renderDevice;
    {
        std::lock_guard<std::mutex> lock(renderDeviceMutex_);
        renderDevice = renderDevice_.lock();
    }
    if (renderDevice) {
        renderDevice->Render(payload);
    }
}

}  // namespace media
}  // namespace tavrin
