/*
 * Checks the text that LoggingUtilities produces: hex dumps of raw bytes, views and buffers,
 * summaries of leading bytes, expanded wildcards, shortened text and joined values. Most tests run
 * a table of inputs and exact expected strings through one function. Fragmented inputs are given
 * as lists of byte pieces, so a row describes both the memory layout and the text it must yield.
 * Two tests set a fill and a number base before a hex dump and print a number after it, which
 * reveals any change the dump made to the stream.
 */
#include "Common/Environment/RunTimeInformationProvider.h"
#include "Common/Logging/LoggingUtilities.h"
#include "Common/Logging/StreamableCollection.h"
#include "CommonTest/MemoryTestSupport.h"

#include <unistd.h>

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
    // The prefix is written once, before the first byte, and the separator only between bytes. To
    // get 0x on each byte, the separator has to carry it as well.
    EXPECT_EQ(LoggingUtilities::HexByteBufferToString(bytes, 3, "0x", " 0x"), "0x00 0x0F 0xA0");
    // Zero length yields no text at all, not even the prefix.
    EXPECT_EQ(LoggingUtilities::HexByteBufferToString(bytes, 0, "x", ":"), "");
}

TEST(LoggingUtilitiesTest, HexDumpLeavesTheStreamFormatAsFound) {
    std::ostringstream stream;
    stream << std::setfill('*') << std::hex;
    const uint8_t bytes[] = {0xAB};
    LoggingUtilities::HexByteBufferToStream(&stream, bytes, 1, "", " ");
    // Ten prints as "***a" only while the fill and base set above still hold: a leftover zero fill
    // would give "000a", a switch to decimal "**10".
    stream << std::setw(4) << 10;
    EXPECT_EQ(stream.str(), "AB***a");
}

using memory::Buffer2View;
using Bytes = std::vector<uint8_t>;

// An empty piece gives a buffer of size zero, because the loop then writes nothing.
std::shared_ptr<const memory::IBuffer> MakeBuffer(const memory::BufferFactory& factory, const Bytes& bytes) {
    auto buffer = factory.CreateBuffer(bytes.size(), bytes.size());
    for (size_t index = 0; index < bytes.size(); ++index) {
        buffer->SetUInt8(index, bytes[index]);
    }
    return buffer;
}

// However the bytes are split, views and buffers print them alike, and the stream keeps its format.
TEST(LoggingUtilitiesTest, HexTextOfViewsAndBuffersIgnoresFragmentation) {
    const auto factory = std::make_shared<const memory::BufferFactory>();
    // The row with an empty piece in the middle guards the separators: an empty fragment must not
    // add a second space between 01 and 02.
    const struct {
        std::vector<Bytes> pieces;
        const char* expected;
    } cases[] = {
        {{{0x01, 0x02, 0x03}}, "01 02 03"},
        {{{0x01, 0x02}, {0x03}}, "01 02 03"},
        {{{0x01}, {}, {0x02}, {0x03}}, "01 02 03"},
        {{{0xAB}}, "AB"},
        {{}, ""},
    };
    for (const auto& c : cases) {
        const memory::Buffer2 buffer = memory::test::MakeFragmented(factory, c.pieces);
        const Buffer2View<const uint8_t*> view(buffer);
        EXPECT_EQ(LoggingUtilities::HexByteBuffer2ViewToString(view), c.expected);

        std::ostringstream stream;
        stream << std::setfill('*') << std::hex;
        LoggingUtilities::HexByteBufferToStream(&stream, view);
        stream << std::setw(3) << 10;
        EXPECT_EQ(stream.str(), std::string(c.expected) + "**a");

        // The same pieces are now joined by the factory from separate buffers. In the last row the
        // list is empty, and the result must still be a buffer that can be dereferenced and prints
        // nothing.
        std::vector<std::shared_ptr<const memory::IBuffer>> parts;
        for (const Bytes& piece : c.pieces) {
            parts.push_back(MakeBuffer(*factory, piece));
        }
        std::ostringstream composite;
        LoggingUtilities::HexByteBufferToStream(&composite, *factory->CreateBuffer(parts));
        EXPECT_EQ(composite.str(), c.expected);
    }
}

TEST(LoggingUtilitiesTest, FirstBytesOfData) {
    const auto factory = std::make_shared<const memory::BufferFactory>();
    // The number in the text is the count of bytes shown, the smaller of size and maximum: three
    // bytes with a maximum of 10 report 3. A maximum of 0 keeps the sentence with an empty list,
    // while a buffer without data gets a text of its own.
    const struct {
        std::vector<Bytes> pieces;
        uint64_t maximum;
        const char* expected;
    } cases[] = {
        {{{0x01, 0xAB, 0xFF}}, 2, "[the first [2] byte(s)[0x01 0xAB]]"},
        {{{0x01}, {0xAB, 0xFF}}, 10, "[the first [3] byte(s)[0x01 0xAB 0xFF]]"},
        {{{0x01, 0xAB, 0xFF}}, 0, "[the first [0] byte(s)[]]"},
        {{}, 5, "[an empty buffer]"},
    };
    for (const auto& c : cases) {
        const memory::Buffer2 buffer = memory::test::MakeFragmented(factory, c.pieces);
        EXPECT_EQ(LoggingUtilities::TryGetFirstBytesOfData(Buffer2View<const uint8_t*>(buffer), c.maximum), c.expected);
    }
}

TEST(LoggingUtilitiesTest, RunTimeWildcardsAreReplacedUnlessEscaped) {
    const std::string name = environment::RunTimeInformationProvider::GetNameOfExecutable(false);
    const std::string process = std::to_string(::getpid());
    // A doubled percent sign protects what follows and stays doubled in the output. In "x%%%e" the
    // first two signs form such a pair, and the remaining %e is replaced. Other sequences, such as
    // %Y or %N, pass through unchanged.
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {"%e-%p.log", name + "-" + process + ".log"},
        {"/var/log/%e/%Y%m%d.%N.log", "/var/log/" + name + "/%Y%m%d.%N.log"},
        {"%%e and %%p", "%%e and %%p"},
        {"x%%%e", "x%%" + name},
        {"no wildcards", "no wildcards"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LoggingUtilities::ProcessRunTimeInformationWildcards(c.text), c.expected) << c.text;
    }
}

TEST(LoggingUtilitiesTest, PrintToStreamShortensAtTheChosenPlace) {
    const std::string forty = "0123456789abcdefghijklmnopqrstuvwxyzABCD";
    const std::string thirtyTwo = forty.substr(0, 32);
    struct Case {
        std::string text;
        EllipsisLocation location;
        std::string expected;
    };
    // The limit of 32 counts only the kept characters, so a shortened text is 35 long with its
    // dots. Middle keeps 16 from each end, and a text of exactly 32 is left alone. A location
    // outside the enum prints nothing for a text that is too long.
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
    // With an odd limit the extra character goes to the tail: of 5, two come from the front and
    // three from the back.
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
    // The arguments after the values are the delimiter, an opening text and a function that prints
    // one element. No closing text is passed, so none appears.
    EXPECT_EQ(LoggingUtilities::ToString(
                  MakeStreamableCollection(values, "|", "<", [](std::ostream& s, int v) { s << v * 10; })),
              "<10|20|30");
    EXPECT_EQ(LoggingUtilities::ToString(MakeStreamableCollection(std::vector<int>{})), "");
}

}  // namespace
}  // namespace logging
}  // namespace tavrin
