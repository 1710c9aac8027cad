#pragma once

#include "Sdk/Kovra/DeviceCapability.h"

#include "Sdk/Media/SourceDeviceCapability.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

// Public device capabilities to the capture layer's and back; both sides share the numbering.
class DeviceCapabilityConverter {
public:
    // Both throw TavrinException for a value outside the enumeration.
    static media::SourceDeviceCapability ConvertKovraDeviceCapabilityToInternal(
        const tavrin::kovra::DeviceCapability& capability);
    static tavrin::kovra::DeviceCapability ConvertInternalDeviceCapabilityToKovra(
        const media::SourceDeviceCapability& capability);
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
