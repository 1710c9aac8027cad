#include "Common/Logging/BinaryLogger.h"
#include "Common/Memory/Buffer2View.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/MemoryTestSupport.h"
#include "CommonTest/ScratchDirectory.h"
#include "CommonTest/SettableTimeProvider.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

namespace tavrin {
namespace logging {
namespace {

using memory::test::Bytes;
using View = memory::Buffer2View<const uint8_t*>;

class BinaryLoggerTest : public ::testing::Test {
protected:
    std::string Read(const std::string& relative) const {
        const std::string text = scratch_.ReadFile(relative);
        return text;
    }

    bool Exists(const std::string& relative) const { return boost::filesystem::exists(scratch_.File(relative)); }

    tavrin::test::ScratchDirectory scratch_{"binary-logger"};
    // 2020-09-13T12:26:40.000Z: the file names start with 122640000.
    std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ = std::make_shared<tavrin::test::SettableTimeProvider>();
    std::shared_ptr<const memory::BufferFactory> factory_ = memory::test::MakeFactory();
};

TEST_F(BinaryLoggerTest, DisabledLoggerOnlyCounts) {
    BinaryLogger logger(scratch_.File("BinaryLogs/stunMessage.bin").c_str(), clock_, false);
    const memory::Buffer2 packet = memory::test::MakeFragmented(factory_, {{1, 2, 3}});
    for (int i = 0; i < 3; ++i) {
        logger.Log(View(packet));
    }
    EXPECT_EQ(logger.GetPacketCounter(), 3u);
    EXPECT_FALSE(Exists("BinaryLogs"));
}

TEST_F(BinaryLoggerTest, EachPacketGoesToAFileOfItsOwn) {
    BinaryLogger logger(scratch_.File("Binary/Logs/stunMessage.bin").c_str(), clock_, true);
    EXPECT_TRUE(boost::filesystem::is_directory(scratch_.File("Binary/Logs"))) << "missing parents are created";

    const memory::Buffer2 fragmented = memory::test::MakeFragmented(factory_, {{'a', 'b'}, {'c'}, {'d', 'e', 'f'}});
    const memory::Buffer2 single = memory::test::MakeFragmented(factory_, {{'x', 'y'}});
    logger.Log(View(fragmented));
    logger.Log(View(single));
    logger.Log(View());
    logger.Log(View(fragmented, 1, 4));

    EXPECT_EQ(Read("Binary/Logs/122640000_stunMessage0.bin"), "abcdef");
    EXPECT_EQ(Read("Binary/Logs/122640000_stunMessage1.bin"), "xy");
    EXPECT_TRUE(Exists("Binary/Logs/122640000_stunMessage2.bin"));
    EXPECT_EQ(Read("Binary/Logs/122640000_stunMessage2.bin"), "") << "an empty packet leaves an empty file";
    EXPECT_EQ(Read("Binary/Logs/122640000_stunMessage3.bin"), "bcde");
    EXPECT_EQ(logger.GetPacketCounter(), 4u);

    // The directory exists now; a second logger of the same class appends to the same names.
    BinaryLogger again(scratch_.File("Binary/Logs/stunMessage.bin").c_str(), clock_, true);
    again.Log(View(single));
    EXPECT_EQ(Read("Binary/Logs/122640000_stunMessage0.bin"), "abcdefxy");
}

TEST_F(BinaryLoggerTest, FileThatCannotBeOpenedIsReportedAndCounted) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    memory::test::CapturedWarnings warnings;
    BinaryLogger logger(scratch_.File("BinaryLogs/rtpMessage.bin").c_str(), clock_, true);
    // A directory where the dump file should go.
    boost::filesystem::create_directories(scratch_.File("BinaryLogs/122640000_rtpMessage0.bin"));
    const memory::Buffer2 packet = memory::test::MakeFragmented(factory_, {{1, 2, 3}});
    logger.Log(View(packet));
    logger.Log(View(packet));
    EXPECT_EQ(warnings.Count("for appending"), 1u);
    EXPECT_EQ(logger.GetPacketCounter(), 2u);
    EXPECT_EQ(Read("BinaryLogs/122640000_rtpMessage1.bin"), std::string("\x01\x02\x03", 3));
}

}  // namespace
}  // namespace logging
}  // namespace tavrin
