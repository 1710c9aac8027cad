#pragma once

#include "Sdk/Kovra/FlashMode.h"

#include "Sdk/Media/SourceDeviceFlashMode.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

// Public flash modes to the camera layer's; Automatic has a value of its own there.
class FlashModeConverter {
public:
    // Throws TavrinException for a value outside the enumeration.
    static media::SourceDeviceFlashMode ConvertKovraFlashModeToInternal(const tavrin::kovra::FlashMode& mode);
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
