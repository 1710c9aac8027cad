#pragma once

#include "Media/Video/NativeRenderLayerReference.h"

#include <memory>

namespace tavrin {
namespace media {
namespace video {

// Makes references to the application's native render layers; holds no state.
class NativeRenderLayerReferenceFactory final {
public:
    std::shared_ptr<NativeRenderLayerReference> CreateNativeRenderLayerReference(const void* layer) const {
        return std::make_shared<NativeRenderLayerReference>(layer);
    }
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
