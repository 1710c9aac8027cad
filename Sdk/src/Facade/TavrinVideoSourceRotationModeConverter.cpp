/*
 * Converts the video source rotation mode between its Objective-C and C++ enums by casting the
 * number, which needs equal values for equal cases on both sides. 0, 1 and 2 pass; other numbers
 * go to the shared failure helper.
 */
#include "Sdk/Facade/TavrinVideoSourceRotationModeConverter.h"

#include "Facade/TavrinEnumConversionFailure.h"

#include <cstdint>

namespace tavrin {
namespace facade {

tavrin::kovra::VideoSourceRotationMode TavrinVideoSourceRotationModeConverter::fromObjCEnum(
    TavrinVideoSourceRotationMode value) {
    // A fourth mode needs this bound raised here and in fromCppEnum.
    if (static_cast<uint64_t>(value) < 3u) {
        return static_cast<tavrin::kovra::VideoSourceRotationMode>(value);
    }
    // This call must not return, as the function has no value to give after it.
    TavrinEnumConversionFailure::FailFormatted("Unable to convert Obj-C TavrinVideoSourceRotationMode [%ld]",
                                               static_cast<long>(value), __FILE__, __LINE__);
}

TavrinVideoSourceRotationMode TavrinVideoSourceRotationModeConverter::fromCppEnum(
    tavrin::kovra::VideoSourceRotationMode value) {
    if (static_cast<uint32_t>(value) < 3u) {
        return static_cast<TavrinVideoSourceRotationMode>(value);
    }
    TavrinEnumConversionFailure::FailFormatted("Unable to convert C++ VideoSourceRotationMode [%d]",
                                               static_cast<int>(value), __FILE__, __LINE__);
}

}  // namespace facade
}  // namespace tavrin
