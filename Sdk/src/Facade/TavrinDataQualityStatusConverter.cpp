/*
 * Converts data quality statuses between the public and the core enumeration, keeping the number.
 * Only 0 to 2 pass, and a new status needs the limit raised in both directions as well as the same
 * number on both sides.
 */
#include "Sdk/Facade/TavrinDataQualityStatusConverter.h"

#include "Facade/TavrinEnumConversionFailure.h"

#include <cstdint>

namespace tavrin {
namespace facade {

tavrin::kovra::DataQualityStatus TavrinDataQualityStatusConverter::fromObjCEnum(TavrinDataQualityStatus value) {
    if (static_cast<uint64_t>(value) < 3u) {
        return static_cast<tavrin::kovra::DataQualityStatus>(value);
    }
    TavrinEnumConversionFailure::FailFormatted("Unable to convert Obj-C TavrinDataQualityStatus [%ld]",
                                               static_cast<long>(value), __FILE__, __LINE__);
}

TavrinDataQualityStatus TavrinDataQualityStatusConverter::fromCppEnum(tavrin::kovra::DataQualityStatus value) {
    // Here the cast is to 32 bits: -1 turns into 4294967295, which is not below 3 and so takes the
    // throwing path.
    if (static_cast<uint32_t>(value) < 3u) {
        return static_cast<TavrinDataQualityStatus>(value);
    }
    TavrinEnumConversionFailure::FailFormatted("Unable to convert C++ DataQualityStatus [%d]", static_cast<int>(value),
                                               __FILE__, __LINE__);
}

}  // namespace facade
}  // namespace tavrin
