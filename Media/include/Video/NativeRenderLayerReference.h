#pragma once

#include <memory>

namespace tavrin {
namespace media {
namespace platform {
namespace display {
class Layer;
}  // namespace display
}  // namespace platform

namespace video {

// The application's native render layer: the opaque pointer it handed over, and a strong reference
// to the layer that it names, which keeps the layer alive as long as the reference lives (also once
// the application has let go of it). A pointer that names no live layer gives no layer.
class NativeRenderLayerReference final {
public:
    explicit NativeRenderLayerReference(const void* layer);

    const void* GetLayer() const { return layer_; }
    const std::shared_ptr<platform::display::Layer>& GetRetainedLayer() const { return retainedLayer_; }

private:
    const void* const layer_;
    const std::shared_ptr<platform::display::Layer> retainedLayer_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
