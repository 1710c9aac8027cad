/*
 * Copies a core device description into facade types once, at construction, so the object does not
 * depend on the source struct afterwards.
 */
#include "Sdk/Facade/TavrinSourceDeviceInfo.h"

#include "Sdk/Facade/TavrinFacingModeConverter.h"
#include "Sdk/Facade/TavrinMediaTypeConverter.h"
#include "Sdk/Facade/TavrinSourceDeviceTypeConverter.h"
#include "Sdk/Facade/TavrinStringHelper.h"

namespace tavrin {
namespace facade {

// sourceDeviceInfo must not be null, since the initialisers read through it. An id or name that is
// not valid UTF-8 becomes null.
TavrinSourceDeviceInfo::TavrinSourceDeviceInfo(const tavrin::kovra::SourceDeviceInfo* sourceDeviceInfo)
    : id_(TavrinStringHelper::fromUtf8(sourceDeviceInfo->id)),
      name_(TavrinStringHelper::fromUtf8(sourceDeviceInfo->name)),
      mediaType_(TavrinMediaTypeConverter::fromCppEnum(sourceDeviceInfo->mediaType)),
      deviceType_(TavrinSourceDeviceTypeConverter::fromCppEnum(sourceDeviceInfo->deviceType)),
      facingMode_(TavrinFacingModeConverter::fromCppEnum(sourceDeviceInfo->facingMode)) {}

}  // namespace facade
}  // namespace tavrin
