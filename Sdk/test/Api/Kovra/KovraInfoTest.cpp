#include "Api/Protocol/KovraInfo.h"

#include "Common/Environment/IDeviceInfo.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

class Device : public tavrin::environment::IDeviceInfo {
public:
    std::string GetManufacturer() const override { return "Maker"; }
    std::string GetModel() const override { return "Model 3"; }
    std::string GetOperatingSystem() const override { return "Debian GNU/Linux"; }
    std::string GetOperatingSystemVersion() const override { return "12"; }
    std::string GetId() const override { return "2b4c8a9e-device"; }
};

TEST(KovraInfoTest, TakesTheDeviceFromTheDeviceInformationLayer) {
    const tavrin::buildinfo::BuildInfo build("2026.1.0", "2026.1", "abcdef", "cmake");
    const auto info = tavrin::sdk::api::protocol::KovraInfo::Create(build, Device());
    EXPECT_EQ(info.buildInfo.GetVersion(), "2026.1.0");
    EXPECT_EQ(info.runTimeInfo.GetPlatform(), "ios");
    EXPECT_EQ(info.runTimeInfo.GetPlatformVersion(), "12");
    EXPECT_EQ(info.runTimeInfo.GetDeviceId(), "2b4c8a9e-device");
    EXPECT_EQ(info.runTimeInfo.GetManufacturer(), "Maker");
    EXPECT_EQ(info.runTimeInfo.GetModel(), "Model 3");
    EXPECT_EQ(info.apiVersion, 5u);
    std::ostringstream printed;
    printed << info;
    EXPECT_NE(printed.str().find("RunTimeInfo[Platform=[ios], PlatformVersion=[12], DeviceId=[2b4c8a9e-device], "
                                 "DeviceManufacturer=[Maker], DeviceModel=[Model 3]], ApiVersion=[5]]"),
              std::string::npos)
        << printed.str();
}

}  // namespace
