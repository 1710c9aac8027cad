/*
 * Maps the public rotation mode to the media layer's enum of the same enumerator names, so neither
 * side depends on the other's numeric values. A value outside the three cases is reported with its
 * number at Warn level.
 */
#include "Sdk/Api/Kovra/VideoSourceRotationModeConverter.h"

#include "Common/Logging/LogLevel.h"
#include "Common/System/Checks.h"

#include <cstdio>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

media::video::VideoSourceRotationMode VideoSourceRotationModeConverter::ConvertKovraVideoSourceRotationModeToInternal(
    const tavrin::kovra::VideoSourceRotationMode& mode) {
    switch (mode) {
        case tavrin::kovra::VideoSourceRotationMode::Automatic:
            return media::video::VideoSourceRotationMode::Automatic;
        case tavrin::kovra::VideoSourceRotationMode::FollowDeviceRotation:
            return media::video::VideoSourceRotationMode::FollowDeviceRotation;
        case tavrin::kovra::VideoSourceRotationMode::FollowUiRotation:
            return media::video::VideoSourceRotationMode::FollowUiRotation;
    }
    char message[1024];
    // The cast makes the argument match %u, and snprintf cuts the text to the buffer and
    // terminates it.
    std::snprintf(message, sizeof(message),
                  "Unable to map kovra"
                  "::VideoSourceRotationMode value [%u] to media::video::VideoSourceRotationMode",
                  static_cast<unsigned>(mode));
    system::TavrinDebugAssert::FailCheck(message, __FILE__, __LINE__, logging::LogLevel::Warn);
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
