#pragma once

#include "Media/Video/AspectRatioMode.h"
#include "Media/Video/VideoRenderDeviceType.h"

#include <functional>
#include <memory>

namespace tavrin {
namespace media {

class IRenderDevice;

namespace video {

class IVideoRenderDevice;
class NativeRenderLayerReference;

// Builds the device that shows decoded video, on a layer the application gives or on one the device makes
// and reports, on its own thread, to the ready callback. Every setting returns the builder.
class IVideoRenderDeviceBuilder {
public:
    using NativeRenderLayerReadyCallback = std::function<void(void* nativeRenderLayer)>;

    virtual ~IVideoRenderDeviceBuilder() = default;

    virtual std::shared_ptr<IRenderDevice> BuildRenderDevice() = 0;
    virtual IVideoRenderDeviceBuilder& WithNativeRenderLayer(
        const std::shared_ptr<NativeRenderLayerReference>& nativeRenderLayer) = 0;
    virtual IVideoRenderDeviceBuilder& WithNativeRenderLayerReadyCallback(
        const NativeRenderLayerReadyCallback& callback) = 0;
    virtual IVideoRenderDeviceBuilder& WithAspectRatioMode(AspectRatioMode mode) = 0;
    virtual IVideoRenderDeviceBuilder& WithAutoMirroring() = 0;
    virtual IVideoRenderDeviceBuilder& WithPreferredRenderDeviceType(VideoRenderDeviceType type) = 0;
    virtual std::shared_ptr<IVideoRenderDevice> BuildVideoRenderDevice() = 0;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
