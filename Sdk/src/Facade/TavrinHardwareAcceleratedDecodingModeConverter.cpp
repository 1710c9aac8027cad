/*
 * Maps the hardware decoding mode between the facade's Obj-C enum and the core's enum by number,
 * accepting 0 to 2 in both directions. Other values are described in a string stream, which
 * TavrinEnumConversionFailure then turns into the failure.
 */
#include "Sdk/Facade/TavrinHardwareAcceleratedDecodingModeConverter.h"

#include "Facade/TavrinEnumConversionFailure.h"

#include <cstdint>

#include <sstream>

namespace tavrin {
namespace facade {

tavrin::kovra::HardwareAcceleratedDecodingMode TavrinHardwareAcceleratedDecodingModeConverter::fromObjCEnum(
    TavrinHardwareAcceleratedDecodingMode value) {
    if (static_cast<uint64_t>(value) < 3u) {
        return static_cast<tavrin::kovra::HardwareAcceleratedDecodingMode>(value);
    }
    std::ostringstream message;
    // The stream is prepared before any text is written, so that its setup applies to the whole
    // message.
    TavrinEnumConversionFailure::PrepareStream(message);
    message << "Unable to convert Obj-C TavrinHardwareAcceleratedDecodingMode [" << static_cast<int64_t>(value) << "]";
    // No return follows, so FailStreamed must not come back.
    TavrinEnumConversionFailure::FailStreamed(message, __FILE__, __LINE__);
}

TavrinHardwareAcceleratedDecodingMode TavrinHardwareAcceleratedDecodingModeConverter::fromCppEnum(
    tavrin::kovra::HardwareAcceleratedDecodingMode value) {
    if (static_cast<uint32_t>(value) < 3u) {
        return static_cast<TavrinHardwareAcceleratedDecodingMode>(value);
    }
    std::ostringstream message;
    TavrinEnumConversionFailure::PrepareStream(message);
    // The core value is streamed as it is, whereas fromObjCEnum casts to int64_t first.
    message << "Unable to convert C++ HardwareAcceleratedDecodingMode [" << value << "]";
    TavrinEnumConversionFailure::FailStreamed(message, __FILE__, __LINE__);
}

}  // namespace facade
}  // namespace tavrin
