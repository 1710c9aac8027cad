#include "Common/Environment/Apple/AppleDeviceInfoParser.h"

#include <boost/lexical_cast.hpp>
#include <boost/regex.hpp>

namespace tavrin {
namespace environment {
namespace apple {

namespace {

const boost::regex kModelExpression("([a-zA-Z]+?)(\\d+?),(\\d+?)|(\\w+)", boost::regex::perl);

// Level 4.2 needs a major version above these.
constexpr uint32_t kIPhoneLevel42After = 6;
constexpr uint32_t kIPadLevel42After = 4;
constexpr uint32_t kIPodLevel42After = 6;

bool IsLevel42Supported(DeviceType type, uint32_t majorVersion) {
    switch (type) {
        case DeviceType::IPhone:
            return majorVersion > kIPhoneLevel42After;
        case DeviceType::IPad:
            return majorVersion > kIPadLevel42After;
        case DeviceType::IPod:
            return majorVersion > kIPodLevel42After;
        default:
            return false;
    }
}

}  // namespace

DeviceType AppleDeviceInfoParser::StringToDeviceType(const std::string& family) {
    if (family == "iPhone") {
        return DeviceType::IPhone;
    }
    if (family == "iPad") {
        return DeviceType::IPad;
    }
    if (family == "iPod") {
        return DeviceType::IPod;
    }
    if (family == "Watch") {
        return DeviceType::Watch;
    }
    if (family == "i386") {
        return DeviceType::I386;
    }
    if (family == "x86_64") {
        return DeviceType::X86_64;
    }
    return DeviceType::Unknown;
}

ExtendedDeviceInfo AppleDeviceInfoParser::GetExtendedDeviceInfo(const IDeviceInfo& deviceInfo) {
    const std::string model = deviceInfo.GetModel();
    ExtendedDeviceInfo result;
    boost::smatch match;
    if (!boost::regex_match(model, match, kModelExpression)) {
        return result;
    }
    if (match[1].matched) {
        result.deviceType = StringToDeviceType(match[1].str());
        result.majorVersion = boost::lexical_cast<uint32_t>(match[2].str());
        result.minorVersion = boost::lexical_cast<uint32_t>(match[3].str());
        result.isH264BaselineLevel42Supported = IsLevel42Supported(result.deviceType, *result.majorVersion);
    } else {
        result.deviceType = StringToDeviceType(match[4].str());
    }
    return result;
}

}  // namespace apple
}  // namespace environment
}  // namespace tavrin
