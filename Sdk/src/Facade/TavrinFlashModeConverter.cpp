/*
 * Maps the flash mode between the facade's Obj-C enum and the core's enum by number, so both enums
 * must give the same meaning to the values 0 to 2. Anything else ends in
 * TavrinEnumConversionFailure.
 */
#include "Sdk/Facade/TavrinFlashModeConverter.h"

#include "Facade/TavrinEnumConversionFailure.h"

#include <cstdint>

namespace tavrin {
namespace facade {

tavrin::kovra::FlashMode TavrinFlashModeConverter::fromObjCEnum(TavrinFlashMode value) {
    // A new mode needs this bound raised here and in fromCppEnum, or it is refused: today 2 passes
    // and 3 fails.
    if (static_cast<uint64_t>(value) < 3u) {
        return static_cast<tavrin::kovra::FlashMode>(value);
    }
    TavrinEnumConversionFailure::FailFormatted("Unable to convert Obj-C TavrinFlashMode [%ld]",
                                               static_cast<long>(value), __FILE__, __LINE__);
}

TavrinFlashMode TavrinFlashModeConverter::fromCppEnum(tavrin::kovra::FlashMode value) {
    if (static_cast<uint32_t>(value) < 3u) {
        return static_cast<TavrinFlashMode>(value);
    }
    // No return follows, so this call must not come back.
    TavrinEnumConversionFailure::FailFormatted("Unable to convert C++ FlashMode [%d]", static_cast<int>(value),
                                               __FILE__, __LINE__);
}

}  // namespace facade
}  // namespace tavrin
