#pragma once

#include "Sdk/Kovra/VideoRenderDeviceType.h"

#include "Media/Video/VideoRenderDeviceType.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

// Public preferred render device types to the render layer's.
class VideoRenderDeviceTypeConverter {
public:
    // Throws TavrinException for a value outside the enumeration.
    static media::video::VideoRenderDeviceType ConvertKovraVideoRenderDeviceTypeToInternal(
        const tavrin::kovra::VideoRenderDeviceType& type);
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
