/*
 * Translates the public setting for hardware accelerated decoding into the media layer's
 * enumeration, whose enumerators have the same names.
 */
#include "Sdk/Api/Kovra/HardwareAcceleratedDecodingModeConverter.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

media::HardwareAcceleratedDecodingMode
HardwareAcceleratedDecodingModeConverter::ConvertKovraHardwareAcceleratedDecodingModeToInternal(
    const tavrin::kovra::HardwareAcceleratedDecodingMode& mode) {
    // Although the names agree, the mapping is spelled out, so neither enumeration depends on the
    // numbering of the other.
    switch (mode) {
        case tavrin::kovra::HardwareAcceleratedDecodingMode::Automatic:
            return media::HardwareAcceleratedDecodingMode::Automatic;
        case tavrin::kovra::HardwareAcceleratedDecodingMode::On:
            return media::HardwareAcceleratedDecodingMode::On;
        case tavrin::kovra::HardwareAcceleratedDecodingMode::Off:
            return media::HardwareAcceleratedDecodingMode::Off;
    }
    // The cast prints the mode as a number, which also works for a value that matches no
    // enumerator.
    TAVRIN_FAIL(
        "Unable to map kovra"
        "::HardwareAcceleratedDecodingMode value ["
        << static_cast<int32_t>(mode) << "] to media::HardwareAcceleratedDecodingMode");
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
