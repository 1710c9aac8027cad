/*
 * Maps media formats between the public and core enums by number, accepting 0, 1 and 2 in both
 * directions. The enums must stay numbered alike, and a new format needs both range checks raised.
 * Other values build a message in a stream and end in FailStreamed.
 */
#include "Sdk/Facade/TavrinMediaFormatConverter.h"

#include "Facade/TavrinEnumConversionFailure.h"

#include <cstdint>

#include <sstream>

namespace tavrin {
namespace facade {

tavrin::kovra::MediaFormat TavrinMediaFormatConverter::fromObjCEnum(TavrinMediaFormat value) {
    if (static_cast<uint64_t>(value) < 3u) {
        return static_cast<tavrin::kovra::MediaFormat>(value);
    }
    std::ostringstream message;
    TavrinEnumConversionFailure::PrepareStream(message);
    // The signed cast keeps negative values readable, so -1 is shown as [-1].
    message << "Unable to convert Obj-C TavrinMediaFormat [" << static_cast<int64_t>(value) << "]";
    TavrinEnumConversionFailure::FailStreamed(message, __FILE__, __LINE__);
}

TavrinMediaFormat TavrinMediaFormatConverter::fromCppEnum(tavrin::kovra::MediaFormat value) {
    if (static_cast<uint32_t>(value) < 3u) {
        return static_cast<TavrinMediaFormat>(value);
    }
    std::ostringstream message;
    TavrinEnumConversionFailure::PrepareStream(message);
    // The core has no printer of its own for these values.
    message << "Unable to convert C++ MediaFormat ["
            << "]";
    TavrinEnumConversionFailure::FailStreamed(message, __FILE__, __LINE__);
}

}  // namespace facade
}  // namespace tavrin
