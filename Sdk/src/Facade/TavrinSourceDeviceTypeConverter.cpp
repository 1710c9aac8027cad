/*
 * Translates source device types in both directions by keeping the number and changing only the
 * enum type. This is right only while the two enums list their seven cases in the same order, so a
 * new case must be added to both and to both limits.
 */
#include "Sdk/Facade/TavrinSourceDeviceTypeConverter.h"

#include "Facade/TavrinEnumConversionFailure.h"

#include <cstdint>

namespace tavrin {
namespace facade {

tavrin::kovra::SourceDeviceType TavrinSourceDeviceTypeConverter::fromObjCEnum(TavrinSourceDeviceType value) {
    // 0 to 6 pass; 7 and negative values, which turn huge when unsigned, go on to the failure.
    if (static_cast<uint64_t>(value) < 7u) {
        return static_cast<tavrin::kovra::SourceDeviceType>(value);
    }
    TavrinEnumConversionFailure::FailFormatted("Unable to convert Obj-C TavrinSourceDeviceType [%ld]",
                                               static_cast<long>(value), __FILE__, __LINE__);
}

TavrinSourceDeviceType TavrinSourceDeviceTypeConverter::fromCppEnum(tavrin::kovra::SourceDeviceType value) {
    if (static_cast<uint32_t>(value) < 7u) {
        return static_cast<TavrinSourceDeviceType>(value);
    }
    TavrinEnumConversionFailure::FailFormatted("Unable to convert C++ SourceDeviceType [%d]", static_cast<int>(value),
                                               __FILE__, __LINE__);
}

}  // namespace facade
}  // namespace tavrin
