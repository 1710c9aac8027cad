#pragma once

#include "Sdk/Facade/TavrinAutoFocusMode.h"

#include "Sdk/Kovra/AutoFocusMode.h"

namespace tavrin {
namespace facade {

// Between TavrinAutoFocusMode and the core's value of the same number; any other number throws TavrinException.
class TavrinAutoFocusModeConverter {
public:
    TavrinAutoFocusModeConverter() = delete;

    static tavrin::kovra::AutoFocusMode fromObjCEnum(TavrinAutoFocusMode value);
    static TavrinAutoFocusMode fromCppEnum(tavrin::kovra::AutoFocusMode value);
};

}  // namespace facade
}  // namespace tavrin
