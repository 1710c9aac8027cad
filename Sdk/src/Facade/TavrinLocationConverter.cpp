/*
 * Converts Location values between the public and core enums by casting the number. Both enums
 * must therefore give the same meaning to 0, 1 and 2, and other values end in a conversion
 * failure.
 */
#include "Sdk/Facade/TavrinLocationConverter.h"

#include "Facade/TavrinEnumConversionFailure.h"

#include <cstdint>

namespace tavrin {
namespace facade {

tavrin::kovra::Location TavrinLocationConverter::fromObjCEnum(TavrinLocation value) {
    // The unsigned cast covers negatives too: -1 becomes 18446744073709551615, which is not below
    // 3.
    if (static_cast<uint64_t>(value) < 3u) {
        return static_cast<tavrin::kovra::Location>(value);
    }
    TavrinEnumConversionFailure::FailFormatted("Unable to convert Obj-C TavrinLocation [%ld]", static_cast<long>(value),
                                               __FILE__, __LINE__);
}

TavrinLocation TavrinLocationConverter::fromCppEnum(tavrin::kovra::Location value) {
    if (static_cast<uint32_t>(value) < 3u) {
        return static_cast<TavrinLocation>(value);
    }
    TavrinEnumConversionFailure::FailFormatted("Unable to convert C++ Location [%d]", static_cast<int>(value), __FILE__,
                                               __LINE__);
}

}  // namespace facade
}  // namespace tavrin
