/*
 * Carries five texts that are copied in the constructor and then read through const getters. There
 * is no setter, so a built object changes only when it is assigned or moved from as a whole.
 */
#pragma once

#include <string>

namespace tavrin {
namespace environment {

// The running platform and device, as the SDK reports them.
class RunTimeInfo {
public:
    // All five parameters have the same type, so two swapped arguments still compile; check the
    // order at each call.
    RunTimeInfo(const std::string& platform, const std::string& platformVersion, const std::string& deviceId,
                const std::string& manufacturer, const std::string& model)
        : platform_(platform),
          platformVersion_(platformVersion),
          deviceId_(deviceId),
          manufacturer_(manufacturer),
          model_(model) {}

    // The getters return references into this object: copy a text that must outlive it.
    const std::string& GetPlatform() const { return platform_; }
    const std::string& GetPlatformVersion() const { return platformVersion_; }
    const std::string& GetDeviceId() const { return deviceId_; }
    const std::string& GetManufacturer() const { return manufacturer_; }
    const std::string& GetModel() const { return model_; }

private:
    std::string platform_;
    std::string platformVersion_;
    std::string deviceId_;
    std::string manufacturer_;
    std::string model_;
};

}  // namespace environment
}  // namespace tavrin
