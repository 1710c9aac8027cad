#pragma once

#include "Common/Environment/Apple/DeviceType.h"
#include "Common/Environment/Apple/ExtendedDeviceInfo.h"
#include "Common/Environment/IDeviceInfo.h"

#include <string>

namespace tavrin {
namespace environment {
namespace apple {

// Reads a hardware model identifier (the device information's model) into a family and version.
class AppleDeviceInfoParser {
public:
    static DeviceType StringToDeviceType(const std::string& family);
    static ExtendedDeviceInfo GetExtendedDeviceInfo(const IDeviceInfo& deviceInfo);
};

}  // namespace apple
}  // namespace environment
}  // namespace tavrin
