/*
 * Converts device capabilities between the public and the core enumeration by number, accepting 0
 * to 11. Failures build their message on a stream and go through FailStreamed, which logs at
 * Error.
 */
#include "Sdk/Facade/TavrinDeviceCapabilityConverter.h"

#include "Facade/TavrinEnumConversionFailure.h"

#include <cstdint>

#include <sstream>

namespace tavrin {
namespace facade {

tavrin::kovra::DeviceCapability TavrinDeviceCapabilityConverter::fromObjCEnum(TavrinDeviceCapability value) {
    if (static_cast<uint64_t>(value) < 12u) {
        return static_cast<tavrin::kovra::DeviceCapability>(value);
    }
    std::ostringstream message;
    // Must run before the first write, since stream settings affect only what is written after
    // them.
    TavrinEnumConversionFailure::PrepareStream(message);
    message << "Unable to convert Obj-C TavrinDeviceCapability [" << static_cast<int64_t>(value) << "]";
    TavrinEnumConversionFailure::FailStreamed(message, __FILE__, __LINE__);
}

TavrinDeviceCapability TavrinDeviceCapabilityConverter::fromCppEnum(tavrin::kovra::DeviceCapability value) {
    if (static_cast<uint32_t>(value) < 12u) {
        return static_cast<TavrinDeviceCapability>(value);
    }
    std::ostringstream message;
    TavrinEnumConversionFailure::PrepareStream(message);
    // Streams the enumeration value itself, where the other direction writes a plain integer.
    message << "Unable to convert C++ DeviceCapability [" << value << "]";
    TavrinEnumConversionFailure::FailStreamed(message, __FILE__, __LINE__);
}

}  // namespace facade
}  // namespace tavrin
