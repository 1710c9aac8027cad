#pragma once

#include "Common/BuildInfo/BuildInfo.h"
#include "Common/Environment/RunTimeInfo.h"

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace environment {
class IDeviceInfo;
}  // namespace environment

namespace sdk {
namespace api {
namespace protocol {

// What the SDK tells the backend about itself and the device when it authenticates.
struct KovraInfo {
    static constexpr uint32_t kApiVersion = 5;
    static constexpr const char* kPlatform = "ios";

    // The build's texts and the device information layer's platform version, id, manufacturer and model.
    static KovraInfo Create(const buildinfo::BuildInfo& buildInfo, const environment::IDeviceInfo& deviceInfo);

    buildinfo::BuildInfo buildInfo;
    environment::RunTimeInfo runTimeInfo;
    uint32_t apiVersion = kApiVersion;
};

std::ostream& operator<<(std::ostream& stream, const KovraInfo& info);

}  // namespace protocol
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
