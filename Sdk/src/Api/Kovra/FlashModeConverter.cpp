/*
 * Translates the public flash mode into the media layer's, one enumerator to one, with no
 * conversion back.
 */
#include "Sdk/Api/Kovra/FlashModeConverter.h"

#include "Common/Logging/LogLevel.h"
#include "Common/System/Checks.h"

#include <cstdio>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

media::SourceDeviceFlashMode FlashModeConverter::ConvertKovraFlashModeToInternal(const tavrin::kovra::FlashMode& mode) {
    // Automatic is passed on as a mode of its own, unlike the facing mode conversion, where it
    // becomes an empty optional.
    switch (mode) {
        case tavrin::kovra::FlashMode::Automatic:
            return media::SourceDeviceFlashMode::kAutomatic;
        case tavrin::kovra::FlashMode::AlwaysOn:
            return media::SourceDeviceFlashMode::kAlwaysOn;
        case tavrin::kovra::FlashMode::AlwaysOff:
            return media::SourceDeviceFlashMode::kAlwaysOff;
    }
    char message[1024];
    // The numeric value goes into the message because an unlisted value has no name to print.
    std::snprintf(message, sizeof(message),
                  "Unknown kovra"
                  "::FlashMode value [%d] in FlashModeConverter",
                  static_cast<int>(mode));
    system::TavrinDebugAssert::FailCheck(message, __FILE__, __LINE__, logging::LogLevel::Warn);
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
