#pragma once

#include "Sdk/Kovra/AutoFocusMode.h"

#include "Media/Video/AutoFocusMode.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

// Public auto-focus modes to the camera layer's.
class AutoFocusModeConverter {
public:
    // Throws TavrinException for a value outside the enumeration.
    static media::video::AutoFocusMode ConvertKovraAutoFocusModeToInternal(const tavrin::kovra::AutoFocusMode& mode);
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
