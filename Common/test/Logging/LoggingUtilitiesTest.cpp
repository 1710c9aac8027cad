#include "Logging/LoggingUtilities.h"
#include "Logging/StreamableCollection.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <sstream>
#include <vector>

namespace tavrin {
namespace logging {
namespace {

TEST(LoggingUtilitiesTest, HexBytesWithPrefixAndSeparator) {
    const uint8_t bytes[] = {0x00, 0x0F, 0xA0};
    EXPECT_EQ(LoggingUtilities::HexByteBufferToString(bytes, 3, "", ":"), "00:0F:A0");
    EXPECT_EQ(LoggingUtilities::HexByteBufferToString(bytes, 3, "0x", " 0x"), "0x00 0x0F 0xA0");
    EXPECT_EQ(LoggingUtilities::HexByteBufferToString(bytes, 0, "x", ":"), "");
}

TEST(LoggingUtilitiesTest, HexDumpLeavesTheStreamFormatAsFound) {
    std::ostringstream stream;
    stream << std::setfill('*') << std::hex;
    const uint8_t bytes[] = {0xAB};
    LoggingUtilities::HexByteBufferToStream(&stream, bytes, 1, "", " ");
    stream << std::setw(4) << 10;
    EXPECT_EQ(stream.str(), "AB***a");
}

TEST(LoggingUtilitiesTest, PrintToStreamShortensAtTheChosenPlace) {
    const std::string forty = "0123456789abcdefghijklmnopqrstuvwxyzABCD";
    const std::string thirtyTwo = forty.substr(0, 32);
    struct Case {
        std::string text;
        EllipsisLocation location;
        std::string expected;
    };
    const Case cases[] = {
        {forty, EllipsisLocation::Middle, "0123456789abcdef...opqrstuvwxyzABCD"},
        {forty, EllipsisLocation::End, thirtyTwo + "..."},
        {forty, EllipsisLocation::Beginning, "..." + forty.substr(8)},
        {thirtyTwo, EllipsisLocation::Middle, thirtyTwo},
        {forty, static_cast<EllipsisLocation>(7), ""},
    };
    for (const auto& c : cases) {
        std::ostringstream stream;
        LoggingUtilities::PrintToStream(&stream, c.text, 32, c.location, "...");
        EXPECT_EQ(stream.str(), c.expected) << static_cast<int>(c.location);
    }
    std::ostringstream odd;
    LoggingUtilities::PrintToStream(&odd, "abcdefg", 5, EllipsisLocation::Middle, "~");
    EXPECT_EQ(odd.str(), "ab~efg");
}

TEST(LoggingUtilitiesTest, LevelListAndToString) {
    EXPECT_EQ(LoggingUtilities::GetLogLevelValues(), "All, Trace, Debug, Info, Warn, Error, Fatal, Off");
    EXPECT_EQ(LoggingUtilities::ToString("a", 1, '-', 2.5), "a1-2.5");
    EXPECT_EQ(LoggingUtilities::ToString(), "");

    const std::vector<int> values = {1, 2, 3};
    EXPECT_EQ(LoggingUtilities::ToString("[", MakeStreamableCollection(values), "]"), "[1, 2, 3]");
    EXPECT_EQ(LoggingUtilities::ToString(MakeStreamableCollection(values, "|", "<",
                                                                  [](std::ostream& s, int v) { s << v * 10; })),
              "<10|20|30");
    EXPECT_EQ(LoggingUtilities::ToString(MakeStreamableCollection(std::vector<int>{})), "");
}

}  // namespace
}  // namespace logging
}  // namespace tavrin
