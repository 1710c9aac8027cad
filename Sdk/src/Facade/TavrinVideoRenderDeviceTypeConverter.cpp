/*
 * Converts the video render device type between its Objective-C and C++ enums by casting the
 * number, so both enums must give the same case the same value. 0 and 1 pass; any other number is
 * put in a message and handed to the shared failure helper.
 */
#include "Sdk/Facade/TavrinVideoRenderDeviceTypeConverter.h"

#include "Facade/TavrinEnumConversionFailure.h"

#include <cstdint>

#include <sstream>

namespace tavrin {
namespace facade {

tavrin::kovra::VideoRenderDeviceType TavrinVideoRenderDeviceTypeConverter::fromObjCEnum(
    TavrinVideoRenderDeviceType value) {
    // Casting to unsigned folds negatives into the one comparison: -1 becomes the largest uint64_t
    // and is refused just like 2.
    if (static_cast<uint64_t>(value) < 2u) {
        return static_cast<tavrin::kovra::VideoRenderDeviceType>(value);
    }
    std::ostringstream message;
    TavrinEnumConversionFailure::PrepareStream(message);
    // Printed as signed, so -1 shows as -1 and not as 18446744073709551615.
    message << "Unable to convert Obj-C TavrinVideoRenderDeviceType [" << static_cast<int64_t>(value) << "]";
    TavrinEnumConversionFailure::FailStreamed(message, __FILE__, __LINE__);
}

TavrinVideoRenderDeviceType TavrinVideoRenderDeviceTypeConverter::fromCppEnum(
    tavrin::kovra::VideoRenderDeviceType value) {
    if (static_cast<uint32_t>(value) < 2u) {
        return static_cast<TavrinVideoRenderDeviceType>(value);
    }
    std::ostringstream message;
    TavrinEnumConversionFailure::PrepareStream(message);
    message << "Unable to convert C++ VideoRenderDeviceType [" << value << "]";
    TavrinEnumConversionFailure::FailStreamed(message, __FILE__, __LINE__);
}

}  // namespace facade
}  // namespace tavrin
