#pragma once

#include "Sdk/Facade/TavrinStreamEndedReason.h"

#include "Sdk/Kovra/StreamEndedReason.h"

namespace tavrin {
namespace facade {

// Between TavrinStreamEndedReason and the core's value of the same number; any other number throws TavrinException.
class TavrinStreamEndedReasonConverter {
public:
    TavrinStreamEndedReasonConverter() = delete;

    static tavrin::kovra::StreamEndedReason fromObjCEnum(TavrinStreamEndedReason value);
    static TavrinStreamEndedReason fromCppEnum(tavrin::kovra::StreamEndedReason value);
};

}  // namespace facade
}  // namespace tavrin
