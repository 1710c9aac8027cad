#pragma once

#include "Sdk/Facade/TavrinFacingMode.h"
#include "Sdk/Facade/TavrinMediaType.h"
#include "Sdk/Facade/TavrinSourceDeviceType.h"
#include "Sdk/Facade/TavrinString.h"

#include "Sdk/Kovra/SourceDeviceInfo.h"

namespace tavrin {
namespace facade {

// A capture device, as device enumeration describes it.
class TavrinSourceDeviceInfo {
public:
    // Texts that are not UTF-8 are absent; throws TavrinException for an enumeration value outside its range.
    explicit TavrinSourceDeviceInfo(const tavrin::kovra::SourceDeviceInfo* sourceDeviceInfo);

    const TavrinString& id() const { return id_; }
    const TavrinString& name() const { return name_; }
    TavrinMediaType mediaType() const { return mediaType_; }
    TavrinSourceDeviceType deviceType() const { return deviceType_; }
    TavrinFacingMode facingMode() const { return facingMode_; }

private:
    TavrinString id_;
    TavrinString name_;
    TavrinMediaType mediaType_;
    TavrinSourceDeviceType deviceType_;
    TavrinFacingMode facingMode_;
};

}  // namespace facade
}  // namespace tavrin
