/*
 * Holds a native layer pointer beside the result of Layer::Retain, which is called once, at
 * construction.
 */
#include "Media/Video/NativeRenderLayerReference.h"

#include "Platform/Display/Layer.h"

namespace tavrin {
namespace media {
namespace video {

NativeRenderLayerReference::NativeRenderLayerReference(const void* layer)
    : layer_(layer), retainedLayer_(platform::display::Layer::Retain(layer)) {}

}  // namespace video
}  // namespace media
}  // namespace tavrin
