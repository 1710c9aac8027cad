#pragma once

#include "Common/Environment/IDeviceInfo.h"

#include <string>

#include <boost/filesystem/path.hpp>

namespace tavrin {
namespace environment {
namespace linux {

// The device as Linux describes it: the machine from uname, the system from os-release, the vendor
// from the firmware tables, and a random device id kept per user (never the machine-id, which
// would identify the machine to every application). Every call reads its source again.
class LinuxDeviceInfo : public IDeviceInfo {
public:
    struct Sources {
        boost::filesystem::path osReleaseFile;
        boost::filesystem::path vendorFile;
        // Holds the file "device-id"; created on first use.
        boost::filesystem::path deviceIdDirectory;
    };

    static Sources DefaultSources();

    explicit LinuxDeviceInfo(Sources sources = DefaultSources());

    std::string GetManufacturer() const override;
    std::string GetModel() const override;
    std::string GetOperatingSystem() const override;
    std::string GetOperatingSystemVersion() const override;
    // "null" when no id can be read or stored.
    std::string GetId() const override;

private:
    std::string ReadOsRelease(const std::string& key) const;

    Sources sources_;
};

}  // namespace linux
}  // namespace environment
}  // namespace tavrin
