#pragma once

#include "Common/Environment/Apple/DeviceType.h"

#include <cstdint>

#include <boost/optional.hpp>

namespace tavrin {
namespace environment {
namespace apple {

struct ExtendedDeviceInfo {
    DeviceType deviceType = DeviceType::Unknown;
    boost::optional<uint32_t> majorVersion;
    boost::optional<uint32_t> minorVersion;
    // Whether the device's H.264 encoder can use Baseline profile at level 4.2.
    bool isH264BaselineLevel42Supported = false;
};

}  // namespace apple
}  // namespace environment
}  // namespace tavrin
