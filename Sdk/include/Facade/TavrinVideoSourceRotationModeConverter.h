#pragma once

#include "Sdk/Facade/TavrinVideoSourceRotationMode.h"

#include "Sdk/Kovra/VideoSourceRotationMode.h"

namespace tavrin {
namespace facade {

// Between TavrinVideoSourceRotationMode and the core's value of the same number; any other number throws
// TavrinException.
class TavrinVideoSourceRotationModeConverter {
public:
    TavrinVideoSourceRotationModeConverter() = delete;

    static tavrin::kovra::VideoSourceRotationMode fromObjCEnum(TavrinVideoSourceRotationMode value);
    static TavrinVideoSourceRotationMode fromCppEnum(tavrin::kovra::VideoSourceRotationMode value);
};

}  // namespace facade
}  // namespace tavrin
