#pragma once

#include "Sdk/Facade/TavrinDataQualityStatus.h"

#include "Sdk/Kovra/DataQualityStatus.h"

namespace tavrin {
namespace facade {

// Between TavrinDataQualityStatus and the core's value of the same number; any other number throws TavrinException.
class TavrinDataQualityStatusConverter {
public:
    TavrinDataQualityStatusConverter() = delete;

    static tavrin::kovra::DataQualityStatus fromObjCEnum(TavrinDataQualityStatus value);
    static TavrinDataQualityStatus fromCppEnum(tavrin::kovra::DataQualityStatus value);
};

}  // namespace facade
}  // namespace tavrin
