#include "Common/BuildInfo/BuildInfo.h"

#include <gtest/gtest.h>

#include <boost/regex.hpp>
#include <sstream>
#include <thread>

namespace tavrin {
namespace buildinfo {
namespace {

TEST(BuildInfoTest, PrintsFiveLinesWithoutTrailingLineFeed) {
    BuildInfo info("2026-01-02T03:04:05Z", "2026.1.2", "abcdef0", "Host: h\nTarget: t\n");
    std::ostringstream stream;
    stream << info;
    EXPECT_EQ(stream.str(), "Version=[2026-01-02T03:04:05Z]\nVersionShort=[2026.1.2]\nCompilerInfo=[" +
                                info.GetCompilerInfo() +
                                "]\nGitCommitHash=[abcdef0]\nBuildSystemInfo=[Host: h\nTarget: t\n]");
    EXPECT_LE(info.GetCompilerInfo().size(), 100u);
    EXPECT_TRUE(boost::regex_match(
        info.GetCompilerInfo(),
        boost::regex("Linux/.+, Local Build Time: [A-Z][a-z]{2} [ 0-9]\\d \\d{4} \\d\\d:\\d\\d:\\d\\d")))
        << info.GetCompilerInfo();
}

TEST(BuildInfoTest, ProcessInstanceIsSharedAndWellFormed) {
    std::shared_ptr<BuildInfo> fromThread;
    std::thread thread([&] { fromThread = BuildInfo::GetBuildInfo(); });
    const auto instance = BuildInfo::GetBuildInfo();
    thread.join();
    EXPECT_EQ(instance, fromThread);
    EXPECT_TRUE(boost::regex_match(instance->GetVersion(), boost::regex("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ")))
        << instance->GetVersion();
    EXPECT_TRUE(boost::regex_match(instance->GetVersionShort(), boost::regex("\\d+\\.\\d+\\.\\d+")));
    EXPECT_TRUE(boost::regex_match(instance->GetGitCommitHash(), boost::regex("[0-9a-f]{7}")));
    const auto& lines = instance->GetBuildSystemInfo();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), '\n');
    BuildInfo copy(*instance);
    EXPECT_EQ(copy.GetCompilerInfo(), instance->GetCompilerInfo());
}

}  // namespace
}  // namespace buildinfo
}  // namespace tavrin
