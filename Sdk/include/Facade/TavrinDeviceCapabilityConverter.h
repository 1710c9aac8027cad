#pragma once

#include "Sdk/Facade/TavrinDeviceCapability.h"

#include "Sdk/Kovra/DeviceCapability.h"

namespace tavrin {
namespace facade {

// Between TavrinDeviceCapability and the core's value of the same number; any other number throws TavrinException.
class TavrinDeviceCapabilityConverter {
public:
    TavrinDeviceCapabilityConverter() = delete;

    static tavrin::kovra::DeviceCapability fromObjCEnum(TavrinDeviceCapability value);
    static TavrinDeviceCapability fromCppEnum(tavrin::kovra::DeviceCapability value);
};

}  // namespace facade
}  // namespace tavrin
