/*
 * Exercises four small environment helpers against the real file system, process and clocks:
 * joining paths, naming the running executable, temporary paths and time sources. The tests share
 * no state, and the expected executable name ties them to the binary they are built into.
 */
#include "Common/Environment/PathNormalizer.h"
#include "Common/Environment/RunTimeInformationProvider.h"
#include "Common/Environment/TemporaryPath.h"
#include "Common/Environment/TimeProvider.h"
#include "Common/System/TavrinException.h"

#include <gtest/gtest.h>

#include <fstream>

#include <boost/date_time/posix_time/ptime.hpp>
#include <boost/filesystem/operations.hpp>

namespace tavrin {
namespace environment {
namespace {

// An empty side adds no separator: "" with "a.log" stays relative, and "/var/log" with "" gains no
// trailing slash.
TEST(PathNormalizerTest, JoinsWithOneSeparator) {
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"/var/log", "a.log", "/var/log/a.log"},
        {"/var/log/", "a.log", "/var/log/a.log"},
        {"", "a.log", "a.log"},
        {"/var/log", "", "/var/log"},
        {"dir", "sub/a.log", "dir/sub/a.log"},
    };
    for (const auto& [directory, file, joined] : cases) {
        EXPECT_EQ(PathNormalizer::GenerateFullFilePath(directory, file), joined) << directory << " + " << file;
    }
}

TEST(RunTimeInformationProviderTest, NamesThisExecutable) {
    // Both flag values must give the bare name. Renaming the test binary means changing these two
    // lines.
    EXPECT_EQ(RunTimeInformationProvider::GetNameOfExecutable(true), "CommonEnvironmentTests");
    EXPECT_EQ(RunTimeInformationProvider::GetNameOfExecutable(false), "CommonEnvironmentTests");
}

// A TemporaryPath reserves a name without creating anything; its destructor removes whatever was
// built there, nested content included.
TEST(TemporaryPathTest, UniquePathsRemovedWithTheirTrees) {
    boost::filesystem::path kept;
    {
        TemporaryPath first;
        TemporaryPath second;
        EXPECT_NE(first.GetPath(), second.GetPath());
        EXPECT_EQ(first.GetPath().parent_path(), second.GetPath().parent_path());
        EXPECT_EQ(first.GetPath().filename().string().size(), 19u);
        EXPECT_FALSE(boost::filesystem::exists(first.GetPath()));
        boost::filesystem::create_directories(first.GetPath() / "sub");
        std::ofstream(first.GetPath() / "sub" / "file.txt") << "data";
        // Copied out because the path object is gone when the check after the block runs.
        kept = first.GetPath();
    }
    EXPECT_FALSE(boost::filesystem::exists(kept));
}

TEST(TimeProviderTest, SteadyClockNeverGoesBackAndWallClocksAgree) {
    TimeProvider provider;
    auto previous = provider.GetSteadyClockTimePoint();
    for (int i = 0; i < 1000; ++i) {
        const auto now = provider.GetSteadyClockTimePoint();
        // Equal readings are allowed, since two calls may fall within one clock tick.
        EXPECT_GE(now, previous);
        previous = now;
    }
    const auto seconds = provider.GetTime();
    const auto system =
        std::chrono::duration_cast<std::chrono::seconds>(provider.GetSystemClockTimePoint().time_since_epoch()).count();
    // The clocks are read one after the other, so a second may turn between them: 99 from the
    // first and 100 from the second still pass.
    EXPECT_LE(std::abs(system - seconds), 1);
    EXPECT_FALSE(provider.GetPosixUniversalTime().is_not_a_date_time());
}

}  // namespace
}  // namespace environment
}  // namespace tavrin
