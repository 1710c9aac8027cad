#pragma once

#include "Sdk/Kovra/UserMediaOptions.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

class UserMediaOptionsHelper {
public:
    // Whether the audio options choose the microphone by facing mode or location themselves, so that
    // it need not follow the camera. The polar pattern alone does not count.
    static bool HasCustomMicrophoneLocationOrOrientationOptions(const tavrin::kovra::UserMediaOptions& options);
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
