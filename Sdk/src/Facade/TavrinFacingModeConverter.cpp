/*
 * Maps the facing mode between the facade's Obj-C enum and the core's enum by number, so both
 * enums must give the same meaning to the values 0 to 3. Anything else ends in
 * TavrinEnumConversionFailure.
 */
#include "Sdk/Facade/TavrinFacingModeConverter.h"

#include "Facade/TavrinEnumConversionFailure.h"

#include <cstdint>

namespace tavrin {
namespace facade {

tavrin::kovra::FacingMode TavrinFacingModeConverter::fromObjCEnum(TavrinFacingMode value) {
    // The unsigned cast lets one comparison cover both ends: 3 passes, 4 fails, and -1 wraps to a
    // huge number and fails too.
    if (static_cast<uint64_t>(value) < 4u) {
        return static_cast<tavrin::kovra::FacingMode>(value);
    }
    TavrinEnumConversionFailure::FailFormatted("Unable to convert Obj-C TavrinFacingMode [%ld]",
                                               static_cast<long>(value), __FILE__, __LINE__);
}

TavrinFacingMode TavrinFacingModeConverter::fromCppEnum(tavrin::kovra::FacingMode value) {
    if (static_cast<uint32_t>(value) < 4u) {
        return static_cast<TavrinFacingMode>(value);
    }
    // No return follows, so this call must not come back.
    TavrinEnumConversionFailure::FailFormatted("Unable to convert C++ FacingMode [%d]", static_cast<int>(value),
                                               __FILE__, __LINE__);
}

}  // namespace facade
}  // namespace tavrin
