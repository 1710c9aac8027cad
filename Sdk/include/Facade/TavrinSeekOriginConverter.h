#pragma once

#include "Sdk/Facade/TavrinSeekOrigin.h"

#include "Sdk/Kovra/SeekOrigin.h"

namespace tavrin {
namespace facade {

// Between TavrinSeekOrigin and the core's value of the same number; any other number throws TavrinException.
class TavrinSeekOriginConverter {
public:
    TavrinSeekOriginConverter() = delete;

    static tavrin::kovra::SeekOrigin fromObjCEnum(TavrinSeekOrigin value);
    static TavrinSeekOrigin fromCppEnum(tavrin::kovra::SeekOrigin value);
};

}  // namespace facade
}  // namespace tavrin
