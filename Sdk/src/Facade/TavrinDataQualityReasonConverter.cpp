/*
 * Converts data quality reasons between the public and the core enumeration by number. Values 0 to
 * 4 are cast straight across, so both enumerations must number their members alike; others end in
 * FailFormatted, which throws.
 */
#include "Sdk/Facade/TavrinDataQualityReasonConverter.h"

#include "Facade/TavrinEnumConversionFailure.h"

#include <cstdint>

namespace tavrin {
namespace facade {

tavrin::kovra::DataQualityReason TavrinDataQualityReasonConverter::fromObjCEnum(TavrinDataQualityReason value) {
    // The unsigned cast lets one comparison cover both ends: -1 becomes 18446744073709551615 and
    // fails, as does 5.
    if (static_cast<uint64_t>(value) < 5u) {
        return static_cast<tavrin::kovra::DataQualityReason>(value);
    }
    TavrinEnumConversionFailure::FailFormatted("Unable to convert Obj-C TavrinDataQualityReason [%ld]",
                                               static_cast<long>(value), __FILE__, __LINE__);
}

TavrinDataQualityReason TavrinDataQualityReasonConverter::fromCppEnum(tavrin::kovra::DataQualityReason value) {
    if (static_cast<uint32_t>(value) < 5u) {
        return static_cast<TavrinDataQualityReason>(value);
    }
    TavrinEnumConversionFailure::FailFormatted("Unable to convert C++ DataQualityReason [%d]", static_cast<int>(value),
                                               __FILE__, __LINE__);
}

}  // namespace facade
}  // namespace tavrin
