/*
 * Maps the public aspect ratio mode one to one onto the media layer's enum and fails on a value
 * outside the three it knows.
 */
#include "Sdk/Api/Kovra/AspectRatioModeConverter.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

media::video::AspectRatioMode AspectRatioModeConverter::ConvertKovraAspectRatioModeToInternal(
    const tavrin::kovra::AspectRatioMode& mode) {
    switch (mode) {
        case tavrin::kovra::AspectRatioMode::Automatic:
            return media::video::AspectRatioMode::Automatic;
        case tavrin::kovra::AspectRatioMode::Fill:
            return media::video::AspectRatioMode::Fill;
        case tavrin::kovra::AspectRatioMode::Letterbox:
            return media::video::AspectRatioMode::Letterbox;
    }
    // Reached only by a value that matches no case, for example a number cast to the enum.
    TAVRIN_FAIL(
        "Unable to map kovra"
        "::AspectRatioMode value ["
        << mode << "] to media::video::AspectRatioMode");
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
