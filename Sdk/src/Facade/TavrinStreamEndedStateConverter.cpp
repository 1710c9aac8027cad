/*
 * Converts stream ended states between the facade's and the core's enum by number, accepting 0 to
 * 2. The matching order of the two enums is what makes the cast correct: reordering one alone
 * would give wrong states without any failure.
 */
#include "Sdk/Facade/TavrinStreamEndedStateConverter.h"

#include "Facade/TavrinEnumConversionFailure.h"

#include <cstdint>

#include <sstream>

namespace tavrin {
namespace facade {

tavrin::kovra::StreamEndedState TavrinStreamEndedStateConverter::fromObjCEnum(TavrinStreamEndedState value) {
    // 2 is cast and returned; 3 falls through and is reported as [3].
    if (static_cast<uint64_t>(value) < 3u) {
        return static_cast<tavrin::kovra::StreamEndedState>(value);
    }
    std::ostringstream message;
    TavrinEnumConversionFailure::PrepareStream(message);
    message << "Unable to convert Obj-C TavrinStreamEndedState [" << static_cast<int64_t>(value) << "]";
    TavrinEnumConversionFailure::FailStreamed(message, __FILE__, __LINE__);
}

TavrinStreamEndedState TavrinStreamEndedStateConverter::fromCppEnum(tavrin::kovra::StreamEndedState value) {
    // The same limit guards values coming from the core, so a state added only there fails here
    // and does not reach callers as an unnamed enum value.
    if (static_cast<uint32_t>(value) < 3u) {
        return static_cast<TavrinStreamEndedState>(value);
    }
    std::ostringstream message;
    TavrinEnumConversionFailure::PrepareStream(message);
    message << "Unable to convert C++ StreamEndedState [" << value << "]";
    TavrinEnumConversionFailure::FailStreamed(message, __FILE__, __LINE__);
}

}  // namespace facade
}  // namespace tavrin
