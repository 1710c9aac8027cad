#pragma once

#include "Sdk/Kovra/VideoSourceRotationMode.h"

#include "Media/Video/VideoSourceRotationMode.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

// Public rotation modes of captured video to the capture layer's.
class VideoSourceRotationModeConverter {
public:
    // Throws TavrinException for a value outside the enumeration.
    static media::video::VideoSourceRotationMode ConvertKovraVideoSourceRotationModeToInternal(
        const tavrin::kovra::VideoSourceRotationMode& mode);
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
