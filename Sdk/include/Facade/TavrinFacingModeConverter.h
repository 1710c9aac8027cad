#pragma once

#include "Sdk/Facade/TavrinFacingMode.h"

#include "Sdk/Kovra/FacingMode.h"

namespace tavrin {
namespace facade {

// Between TavrinFacingMode and the core's value of the same number; any other number throws TavrinException.
class TavrinFacingModeConverter {
public:
    TavrinFacingModeConverter() = delete;

    static tavrin::kovra::FacingMode fromObjCEnum(TavrinFacingMode value);
    static TavrinFacingMode fromCppEnum(tavrin::kovra::FacingMode value);
};

}  // namespace facade
}  // namespace tavrin
