#pragma once

namespace tavrin {
namespace media {
namespace video {

// The application's native render layer, as an opaque pointer; the platform keeps the layer alive.
class NativeRenderLayerReference final {
public:
    explicit NativeRenderLayerReference(const void* layer) : layer_(layer) {}

    const void* GetLayer() const { return layer_; }

private:
    const void* const layer_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
