/*
 * Checks how device descriptions are obtained on two platforms. The Apple part feeds fixed model
 * identifiers to a static parser through a stub IDeviceInfo and compares the resulting type,
 * version numbers and H.264 flag. The Linux part builds a small tree of source files under a
 * temporary root and points the reader at it, so the expected values don't depend on the host. Id
 * checks rest on the state directory: the same directory has to give the same id again, another
 * directory a different one.
 */
#include "Common/Environment/Apple/AppleDeviceInfoParser.h"
#include "Common/Environment/TemporaryPath.h"
#include "Environment/Linux/LinuxDeviceInfo.h"
#include "Environment/Linux/LinuxDeviceInfoProvider.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <boost/filesystem/operations.hpp>
#include <boost/optional/optional_io.hpp>

namespace tavrin {
namespace environment {
namespace {

// Supplies a chosen model string and empty text for the other properties, so a parser result in
// these tests can come from the model alone.
class FixedDeviceInfo : public IDeviceInfo {
public:
    explicit FixedDeviceInfo(std::string model) : model_(std::move(model)) {}
    std::string GetManufacturer() const override { return ""; }
    std::string GetModel() const override { return model_; }
    std::string GetOperatingSystem() const override { return ""; }
    std::string GetOperatingSystemVersion() const override { return ""; }
    std::string GetId() const override { return ""; }

private:
    std::string model_;
};

// Runs a table of identifiers through the parser. The rows include pairs on both sides of the
// flag's change: iPhone7,1 has it and iPhone6,1 doesn't. AppleTV5,3 has an unknown type yet still
// yields 5 and 3, while iPhone12,1,2 has one number too many and yields neither type nor versions.
TEST(AppleDeviceInfoParserTest, ModelIdentifiers) {
    using apple::DeviceType;
    struct Case {
        const char* model;
        DeviceType type;
        boost::optional<uint32_t> major;
        boost::optional<uint32_t> minor;
        bool level42;
    };
    const Case cases[] = {
        {"iPhone12,1", DeviceType::IPhone, 12u, 1u, true},  {"iPhone7,1", DeviceType::IPhone, 7u, 1u, true},
        {"iPhone6,1", DeviceType::IPhone, 6u, 1u, false},   {"iPad13,16", DeviceType::IPad, 13u, 16u, true},
        {"iPad4,1", DeviceType::IPad, 4u, 1u, false},       {"iPod9,1", DeviceType::IPod, 9u, 1u, true},
        {"iPod5,1", DeviceType::IPod, 5u, 1u, false},       {"Watch6,2", DeviceType::Watch, 6u, 2u, false},
        {"AppleTV5,3", DeviceType::Unknown, 5u, 3u, false}, {"x86_64", DeviceType::X86_64, {}, {}, false},
        {"i386", DeviceType::I386, {}, {}, false},          {"arm64", DeviceType::Unknown, {}, {}, false},
        {"", DeviceType::Unknown, {}, {}, false},           {"iPhone12,1,2", DeviceType::Unknown, {}, {}, false},
    };
    for (const auto& c : cases) {
        const auto info = apple::AppleDeviceInfoParser::GetExtendedDeviceInfo(FixedDeviceInfo(c.model));
        EXPECT_EQ(info.deviceType, c.type) << c.model;
        EXPECT_EQ(info.majorVersion, c.major) << c.model;
        EXPECT_EQ(info.minorVersion, c.minor) << c.model;
        EXPECT_EQ(info.isH264BaselineLevel42Supported, c.level42) << c.model;
    }
}

// Lays out fresh sources for each test, which may copy sources_ and redirect single entries.
class LinuxDeviceInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        boost::filesystem::create_directories(root_.GetPath());
        sources_.osReleaseFile = root_.GetPath() / "os-release";
        sources_.vendorFile = root_.GetPath() / "sys_vendor";
        // Neither level of this path is created here, so storing an id also requires making the
        // directories.
        sources_.deviceIdDirectory = root_.GetPath() / "state" / "tavrin";
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before a test reads it.
        std::ofstream(sources_.osReleaseFile.string())
            << "PRETTY_NAME=\"Debian GNU/Linux 12\"\nNAME=\"Debian GNU/Linux\"\n"
               "VERSION_ID=\"12\"\nID=debian\n";
        std::ofstream(sources_.vendorFile.string()) << "QEMU\n";
    }

    TemporaryPath root_;
    linux::LinuxDeviceInfo::Sources sources_;
};

TEST_F(LinuxDeviceInfoTest, ReadsSystemAndKeepsOneRandomIdPerUser) {
    linux::LinuxDeviceInfoProvider provider(sources_);
    const auto& info = provider.GetDeviceInfo();
    EXPECT_EQ(info.GetManufacturer(), "QEMU");
    EXPECT_EQ(info.GetOperatingSystem(), "Debian GNU/Linux");
    EXPECT_EQ(info.GetOperatingSystemVersion(), "12");
    EXPECT_FALSE(info.GetModel().empty());
    const std::string id = info.GetId();
    ASSERT_EQ(id.size(), 36u) << id;
    EXPECT_EQ(info.GetId(), id);
    // A new object with the same sources has nothing cached from the first, so an equal id must
    // come from the state directory.
    EXPECT_EQ(linux::LinuxDeviceInfo(sources_).GetId(), id);
    std::string machineId;
    // If the host has no such file, machineId stays empty; substr(0, 8) is then valid and empty,
    // and the comparison below still passes.
    std::getline(std::ifstream("/etc/machine-id"), machineId);
    EXPECT_NE(id.substr(0, 8), machineId.substr(0, 8));
    std::ostringstream printed;
    printed << info;
    EXPECT_EQ(printed.str(), "IDeviceInfo[Manufacturer=QEMU, Model=" + info.GetModel() +
                                 ", OS=Debian GNU/Linux, OSVersion=12, ID=" + id + "]");

    // Another user (another state directory) gets another id.
    auto otherSources = sources_;
    otherSources.deviceIdDirectory = root_.GetPath() / "other";
    EXPECT_NE(linux::LinuxDeviceInfo(otherSources).GetId(), id);
}

TEST_F(LinuxDeviceInfoTest, MissingSourcesFallBack) {
    auto sources = sources_;
    sources.osReleaseFile = root_.GetPath() / "absent";
    sources.vendorFile = root_.GetPath() / "absent";
    // A file where the directory should be: nothing can be stored.
    std::ofstream((root_.GetPath() / "blocked").string()) << "x";
    // The parent is a regular file, so the directory can't be created even by a privileged user;
    // the expected id is then the text "null".
    sources.deviceIdDirectory = root_.GetPath() / "blocked" / "tavrin";
    linux::LinuxDeviceInfo info(sources);
    EXPECT_EQ(info.GetManufacturer(), "Unknown");
    EXPECT_EQ(info.GetOperatingSystem(), "Linux");
    // The fallback version varies with the host, so the test asks just for some text.
    EXPECT_FALSE(info.GetOperatingSystemVersion().empty());
    EXPECT_EQ(info.GetId(), "null");
}

}  // namespace
}  // namespace environment
}  // namespace tavrin
