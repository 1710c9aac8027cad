/*
 * Converts an aspect ratio mode between the public enum and the core enum by casting its number,
 * so the two must give the same meaning to 0, 1 and 2. A number outside that range is put into a
 * message and handed to FailStreamed, which ends the conversion.
 */
#include "Sdk/Facade/TavrinAspectRatioModeConverter.h"

#include "Facade/TavrinEnumConversionFailure.h"

#include <cstdint>

#include <sstream>

namespace tavrin {
namespace facade {

tavrin::kovra::AspectRatioMode TavrinAspectRatioModeConverter::fromObjCEnum(TavrinAspectRatioMode value) {
    // A negative number turns into a large unsigned one, so this single test rejects -1 as well as
    // 3.
    if (static_cast<uint64_t>(value) < 3u) {
        return static_cast<tavrin::kovra::AspectRatioMode>(value);
    }
    std::ostringstream message;
    TavrinEnumConversionFailure::PrepareStream(message);
    message << "Unable to convert Obj-C TavrinAspectRatioMode [" << static_cast<int64_t>(value) << "]";
    TavrinEnumConversionFailure::FailStreamed(message, __FILE__, __LINE__);
}

TavrinAspectRatioMode TavrinAspectRatioModeConverter::fromCppEnum(tavrin::kovra::AspectRatioMode value) {
    if (static_cast<uint32_t>(value) < 3u) {
        return static_cast<TavrinAspectRatioMode>(value);
    }
    std::ostringstream message;
    TavrinEnumConversionFailure::PrepareStream(message);
    message << "Unable to convert C++ AspectRatioMode [" << value << "]";
    TavrinEnumConversionFailure::FailStreamed(message, __FILE__, __LINE__);
}

}  // namespace facade
}  // namespace tavrin
