/*
 * Carries the reason a stream ended across the facade boundary in either direction, as the same
 * number in the other enum. Numbers 0 to 8 are accepted, so a tenth reason needs both enums and
 * both limits changed together. The failure paths build their message in a stream, and nothing is
 * allocated for it when the value is in range.
 */
#include "Sdk/Facade/TavrinStreamEndedReasonConverter.h"

#include "Api/Kovra/StreamEndedReasonHelper.h"
#include "Facade/TavrinEnumConversionFailure.h"

#include <cstdint>

#include <sstream>

namespace tavrin {
namespace facade {

tavrin::kovra::StreamEndedReason TavrinStreamEndedReasonConverter::fromObjCEnum(TavrinStreamEndedReason value) {
    // 8 is the last number accepted; 9 and, through the unsigned cast, -1 are refused.
    if (static_cast<uint64_t>(value) < 9u) {
        return static_cast<tavrin::kovra::StreamEndedReason>(value);
    }
    std::ostringstream message;
    TavrinEnumConversionFailure::PrepareStream(message);
    message << "Unable to convert Obj-C TavrinStreamEndedReason [" << static_cast<int64_t>(value) << "]";
    TavrinEnumConversionFailure::FailStreamed(message, __FILE__, __LINE__);
}

TavrinStreamEndedReason TavrinStreamEndedReasonConverter::fromCppEnum(tavrin::kovra::StreamEndedReason value) {
    if (static_cast<uint32_t>(value) < 9u) {
        return static_cast<TavrinStreamEndedReason>(value);
    }
    std::ostringstream message;
    TavrinEnumConversionFailure::PrepareStream(message);
    // The helper throws its own exception for a number it does not know, which every number here is.
    message << "Unable to convert C++ StreamEndedReason ["
            << sdk::api::kovra::StreamEndedReasonHelper::FromStreamEndedReasonToString(value) << "]";
    TavrinEnumConversionFailure::FailStreamed(message, __FILE__, __LINE__);
}

}  // namespace facade
}  // namespace tavrin
