#pragma once

#include "Sdk/Facade/TavrinFlashMode.h"

#include "Sdk/Kovra/FlashMode.h"

namespace tavrin {
namespace facade {

// Between TavrinFlashMode and the core's value of the same number; any other number throws TavrinException.
class TavrinFlashModeConverter {
public:
    TavrinFlashModeConverter() = delete;

    static tavrin::kovra::FlashMode fromObjCEnum(TavrinFlashMode value);
    static TavrinFlashMode fromCppEnum(tavrin::kovra::FlashMode value);
};

}  // namespace facade
}  // namespace tavrin
