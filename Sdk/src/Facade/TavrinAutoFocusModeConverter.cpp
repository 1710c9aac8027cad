/*
 * Passes the auto focus mode between the public and core enums by number, for the four values 0 to
 * 3, which must mean the same on both sides. Other numbers are described in a stream and end in
 * FailStreamed, so no unknown mode gets across.
 */
#include "Sdk/Facade/TavrinAutoFocusModeConverter.h"

#include "Facade/TavrinEnumConversionFailure.h"

#include <cstdint>

#include <sstream>

namespace tavrin {
namespace facade {

tavrin::kovra::AutoFocusMode TavrinAutoFocusModeConverter::fromObjCEnum(TavrinAutoFocusMode value) {
    if (static_cast<uint64_t>(value) < 4u) {
        return static_cast<tavrin::kovra::AutoFocusMode>(value);
    }
    std::ostringstream message;
    TavrinEnumConversionFailure::PrepareStream(message);
    message << "Unable to convert Obj-C TavrinAutoFocusMode [" << static_cast<int64_t>(value) << "]";
    TavrinEnumConversionFailure::FailStreamed(message, __FILE__, __LINE__);
}

TavrinAutoFocusMode TavrinAutoFocusModeConverter::fromCppEnum(tavrin::kovra::AutoFocusMode value) {
    // The last accepted number is 3; 4 fails, and -1 is seen as 4294967295 and fails as well.
    if (static_cast<uint32_t>(value) < 4u) {
        return static_cast<TavrinAutoFocusMode>(value);
    }
    std::ostringstream message;
    TavrinEnumConversionFailure::PrepareStream(message);
    message << "Unable to convert C++ AutoFocusMode [" << value << "]";
    TavrinEnumConversionFailure::FailStreamed(message, __FILE__, __LINE__);
}

}  // namespace facade
}  // namespace tavrin
