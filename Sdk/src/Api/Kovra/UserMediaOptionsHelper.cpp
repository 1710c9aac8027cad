/*
 * Tells whether the audio options pick a microphone of their own, by facing mode or by location;
 * UserMediaStream uses the answer to decide whether the microphone may follow the camera.
 */
#include "Sdk/Api/Kovra/UserMediaOptionsHelper.h"

#include "Sdk/Api/Kovra/DeviceCapabilityConstraintHelper.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

// A polar pattern alone does not count: options that constrain nothing else still give false, so
// the camera may go on deciding the microphone.
bool UserMediaOptionsHelper::HasCustomMicrophoneLocationOrOrientationOptions(
    const tavrin::kovra::UserMediaOptions& options) {
    const auto& constraints = options.audio.capabilityConstraints;
    const auto facingMode = DeviceCapabilityConstraintHelper::GetSourceDeviceConstraintSet(
                                constraints, media::SourceDeviceCapability::kFacingMode)
                                .GetExactIdealOrDefault(pipeline::SourceDeviceFacingMode::kUndefined);
    if (facingMode != pipeline::SourceDeviceFacingMode::kUndefined) {
        return true;
    }
    const auto location = DeviceCapabilityConstraintHelper::GetSourceDeviceConstraintSet(
                              constraints, media::SourceDeviceCapability::kLocation)
                              .GetExactIdealOrDefault(pipeline::SourceDeviceLocation::kUnknown);
    return location != pipeline::SourceDeviceLocation::kUnknown;
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
