#pragma once

#include "OpenGL/ViewportParameters.h"

#include "Media/Video/AspectRatioMode.h"

namespace tavrin {
namespace media {
namespace opengl {

// Where a picture of the source's size goes in a drawable of the layer's size: covering it (fill,
// also for automatic) or wholly inside it (letterbox), centred. A source close to a common aspect
// ratio (4:3, 16:9, 2:1, 7:3, 3.6:1) is first widened to exactly that ratio.
class ViewportCalculator {
public:
    // An empty viewport when a size is 0; throws TavrinException for an unknown mode.
    static ViewportParameters GetParameters(unsigned long sourceWidth, unsigned long sourceHeight,
                                            unsigned long layerWidth, unsigned long layerHeight,
                                            const video::AspectRatioMode& mode);
};

}  // namespace opengl
}  // namespace media
}  // namespace tavrin
