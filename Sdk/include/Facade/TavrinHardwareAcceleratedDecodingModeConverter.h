#pragma once

#include "Sdk/Facade/TavrinHardwareAcceleratedDecodingMode.h"

#include "Sdk/Kovra/HardwareAcceleratedDecodingMode.h"

namespace tavrin {
namespace facade {

// Between TavrinHardwareAcceleratedDecodingMode and the core's value of the same number; any other number throws
// TavrinException.
class TavrinHardwareAcceleratedDecodingModeConverter {
public:
    TavrinHardwareAcceleratedDecodingModeConverter() = delete;

    static tavrin::kovra::HardwareAcceleratedDecodingMode fromObjCEnum(TavrinHardwareAcceleratedDecodingMode value);
    static TavrinHardwareAcceleratedDecodingMode fromCppEnum(tavrin::kovra::HardwareAcceleratedDecodingMode value);
};

}  // namespace facade
}  // namespace tavrin
