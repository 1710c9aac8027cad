#pragma once

#include "Sdk/Kovra/AspectRatioMode.h"

#include "Media/Video/AspectRatioMode.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

// Public aspect-ratio modes to the render layer's.
class AspectRatioModeConverter {
public:
    // Throws TavrinException for a value outside the enumeration.
    static media::video::AspectRatioMode ConvertKovraAspectRatioModeToInternal(
        const tavrin::kovra::AspectRatioMode& mode);
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
