#pragma once

#include "Sdk/Facade/TavrinDataQualityReason.h"

#include "Sdk/Kovra/DataQualityReason.h"

namespace tavrin {
namespace facade {

// Between TavrinDataQualityReason and the core's value of the same number; any other number throws TavrinException.
class TavrinDataQualityReasonConverter {
public:
    TavrinDataQualityReasonConverter() = delete;

    static tavrin::kovra::DataQualityReason fromObjCEnum(TavrinDataQualityReason value);
    static TavrinDataQualityReason fromCppEnum(tavrin::kovra::DataQualityReason value);
};

}  // namespace facade
}  // namespace tavrin
