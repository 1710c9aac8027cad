#pragma once

#include "Sdk/Facade/TavrinSourceDeviceType.h"

#include "Sdk/Kovra/SourceDeviceType.h"

namespace tavrin {
namespace facade {

// Between TavrinSourceDeviceType and the core's value of the same number; any other number throws TavrinException.
class TavrinSourceDeviceTypeConverter {
public:
    TavrinSourceDeviceTypeConverter() = delete;

    static tavrin::kovra::SourceDeviceType fromObjCEnum(TavrinSourceDeviceType value);
    static TavrinSourceDeviceType fromCppEnum(tavrin::kovra::SourceDeviceType value);
};

}  // namespace facade
}  // namespace tavrin
