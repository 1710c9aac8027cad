#pragma once

#include "Sdk/Facade/TavrinAspectRatioMode.h"

#include "Sdk/Kovra/AspectRatioMode.h"

namespace tavrin {
namespace facade {

// Between TavrinAspectRatioMode and the core's value of the same number; any other number throws TavrinException.
class TavrinAspectRatioModeConverter {
public:
    TavrinAspectRatioModeConverter() = delete;

    static tavrin::kovra::AspectRatioMode fromObjCEnum(TavrinAspectRatioMode value);
    static TavrinAspectRatioMode fromCppEnum(tavrin::kovra::AspectRatioMode value);
};

}  // namespace facade
}  // namespace tavrin
