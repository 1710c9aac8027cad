/*
 * Maps the public render device type to the media layer's enum by name, one case per enumerator,
 * and fails for other values.
 */
#include "Sdk/Api/Kovra/VideoRenderDeviceTypeConverter.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

media::video::VideoRenderDeviceType VideoRenderDeviceTypeConverter::ConvertKovraVideoRenderDeviceTypeToInternal(
    const tavrin::kovra::VideoRenderDeviceType& type) {
    // With no default case, a compiler that warns about unhandled enumerators can point out one
    // added later.
    switch (type) {
        case tavrin::kovra::VideoRenderDeviceType::Automatic:
            return media::video::VideoRenderDeviceType::Automatic;
        case tavrin::kovra::VideoRenderDeviceType::OpenGLES:
            return media::video::VideoRenderDeviceType::OpenGles;
    }
    TAVRIN_FAIL(
        "Unable to map kovra"
        "::VideoRenderDeviceType value ["
        << type << "] to media::video::VideoRenderDeviceType");
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
