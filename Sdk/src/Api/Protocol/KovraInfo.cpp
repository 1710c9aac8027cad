/*
 * Assembles the SDK's self-description from build and device information, and prints it in a
 * nested bracket form.
 */
#include "Api/Protocol/KovraInfo.h"

#include "Common/Environment/IDeviceInfo.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace protocol {

KovraInfo KovraInfo::Create(const buildinfo::BuildInfo& buildInfo, const environment::IDeviceInfo& deviceInfo) {
    // The braces fill the members in declaration order, so reordering the struct's fields requires
    // the same change here. Platform and API version are constants; the other run-time values come
    // from deviceInfo.
    return KovraInfo{buildInfo,
                     environment::RunTimeInfo(kPlatform, deviceInfo.GetOperatingSystemVersion(), deviceInfo.GetId(),
                                              deviceInfo.GetManufacturer(), deviceInfo.GetModel()),
                     kApiVersion};
}

std::ostream& operator<<(std::ostream& stream, const KovraInfo& info) {
    const auto& runTime = info.runTimeInfo;
    // Each run-time value has its own brackets, so an empty model still shows, as
    // "DeviceModel=[]".
    return stream << "KovraInfo[" << info.buildInfo << ", RunTimeInfo[Platform=[" << runTime.GetPlatform()
                  << "], PlatformVersion=[" << runTime.GetPlatformVersion() << "], DeviceId=[" << runTime.GetDeviceId()
                  << "], DeviceManufacturer=[" << runTime.GetManufacturer() << "], DeviceModel=[" << runTime.GetModel()
                  << "]], ApiVersion=[" << info.apiVersion << "]]";
}

}  // namespace protocol
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
