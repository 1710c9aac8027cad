#pragma once

#include "Common/Environment/IDeviceInfoProvider.h"
#include "Environment/Linux/LinuxDeviceInfo.h"

namespace tavrin {
namespace environment {
namespace linux {

class LinuxDeviceInfoProvider : public IDeviceInfoProvider {
public:
    explicit LinuxDeviceInfoProvider(LinuxDeviceInfo::Sources sources = LinuxDeviceInfo::DefaultSources())
        : deviceInfo_(std::move(sources)) {}

    const IDeviceInfo& GetDeviceInfo() const override { return deviceInfo_; }

private:
    LinuxDeviceInfo deviceInfo_;
};

}  // namespace linux
}  // namespace environment
}  // namespace tavrin
