#pragma once

#include "Sdk/Kovra/SourceDeviceType.h"

#include "Pipeline/SourceDeviceType.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

// The pipeline's source-device types to the public ones, which have no undefined value.
class SourceDeviceTypeConverter {
public:
    // Throws TavrinException for undefined and for a value outside the enumeration.
    static tavrin::kovra::SourceDeviceType ConvertInternalSourceDeviceTypeToKovra(
        const pipeline::SourceDeviceType& type);
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
