#pragma once

namespace tavrin {
namespace media {
namespace video {

// Makes references to the application's native render layers; holds no state.
class NativeRenderLayerReferenceFactory final {};

}  // namespace video
}  // namespace media
}  // namespace tavrin
