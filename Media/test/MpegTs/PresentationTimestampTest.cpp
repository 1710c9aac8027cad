/*
 * Checks the 33-bit presentation timestamp and the PES packet header that carries it, in both
 * directions: values built into bytes, and bytes read back into values. Expected bytes are written
 * as hex strings, so that a shifted field or a lost marker bit shows at once. The timestamp tests
 * come first and the header tests build on the same five-byte form. Refusals are seen in two ways:
 * readers return nothing and log a line, while builders throw with a message.
 */
#include "MpegTsTestBytes.h"

#include "Media/MpegTs/PacketizedElementaryStreamPacketBuilder.h"
#include "Media/MpegTs/Parsing/Pes/PacketReader.h"
#include "Media/MpegTs/Parsing/Pes/PacketWriter.h"
#include "Media/MpegTs/Parsing/Pes/PresentationTimestampReader.h"
#include "Media/MpegTs/Parsing/Pes/PtsDtsIndicator.h"
#include "Media/MpegTs/PresentationTimestampBuilder.h"

#include "CommonTest/ExpectedDebugAssertions.h"

#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"

#include <gtest/gtest.h>
#include <boost/optional/optional_io.hpp>

#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace mpegts {
namespace {

using parsing::pes::PresentationTimestamp;
using parsing::pes::PresentationTimestampReader;
using parsing::pes::PtsDtsIndicator;
using test::BufferOfHex;
using test::HexOf;
using test::ThrownMessage;

// A PTS has 33 bits, so the largest is 8589934591. The shift is done on a uint64_t because it
// would not fit in 32 bits.
constexpr uint64_t kLargestPts = (uint64_t{1} << 33) - 1;

// Lays the three parts out as 1, 2 and 2 bytes at offsets 0, 1 and 3, the order they have on the
// wire.
std::string HexOfTimestamp(const PresentationTimestamp& timestamp) {
    auto buffer = memory::BufferFactory().CreateBuffer(5, 5);
    buffer->SetBytesAsIntegralType<uint8_t>(0, timestamp.firstBits.value);
    buffer->SetBytesAsIntegralType<uint16_t>(1, timestamp.secondAndThirdBits.value);
    buffer->SetBytesAsIntegralType<uint16_t>(3, timestamp.fourthAndFifthBits.value);
    return HexOf(*buffer);
}

TEST(PresentationTimestampTest, ReadsAndBuildsTheFiveByteForm) {
    struct Case {
        const char* name;
        std::string bytes;
        uint64_t value;
        uint8_t prefix;
        bool built;  // whether building the value gives the bytes back
    };
    // 90000 splits into 3, 15 and 15 bits as 0, 2 and 24464, and a marker bit of 1 follows each
    // part. With prefix 2 the first byte is 0x21, the middle part is 2 * 2 + 1 = 0x0005, and the
    // last is 24464 * 2 + 1 = 0xbf21.
    const std::vector<Case> cases = {
        {"0", "2100010001", 0, 2, true},
        {"90000", "210005bf21", 90000, 2, true},
        {"2^33 - 1", "2fffffffff", kLargestPts, 2, true},
        {"prefix 0011 of a PTS before a DTS", "310005bf21", 90000, 3, false},
        {"prefix 0000: not tested", "010005bf21", 90000, 0, false},
    };
    for (const auto& c : cases) {
        // A start value other than 0 shows that the reader sets the position to the 5 bytes it
        // used and does not add to it. The two bytes appended to the input must stay unread.
        size_t position = 100;
        const auto timestamp = PresentationTimestampReader::TryParse(BufferOfHex(c.bytes + "ffff"), &position);
        ASSERT_TRUE(timestamp) << c.name;
        EXPECT_EQ(position, 5u) << c.name;
        EXPECT_EQ(timestamp->GetValue(), c.value) << c.name;
        EXPECT_EQ(timestamp->firstBits.GetPrefix(), c.prefix) << c.name;
        // The reader takes any of these prefixes, but the builder writes 2 for kOnlyPts, so rows
        // with prefix 3 or 0 cannot give their bytes back.
        if (c.built) {
            const auto built = PresentationTimestampBuilder()
                                   .WithTimeStampIn90kHzUnits(c.value)
                                   .WithPtsDtsIndicator(PtsDtsIndicator::kOnlyPts)
                                   .Build();
            EXPECT_EQ(HexOfTimestamp(built), c.bytes) << c.name;
        }
    }
    // Only the low 33 bits are written.
    const auto wrapped = PresentationTimestampBuilder()
                             .WithTimeStampIn90kHzUnits((uint64_t{5} << 33) + 90000)
                             .WithPtsDtsIndicator(PtsDtsIndicator::kOnlyPts)
                             .Build();
    EXPECT_EQ(HexOfTimestamp(wrapped), "210005bf21");
}

TEST(PresentationTimestampTest, RefusesShortBuffersAndClearedMarkerBits) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string warning;
    };
    // Each of the last three rows clears the lowest bit of byte 0, 2 or 4 and leaves the other two
    // markers set, so each check is reached on its own.
    const std::vector<Case> cases = {
        {"four bytes", "21000100", "Incoming buffer size [4] isn't big enough for a presentation timestamp [5]"},
        {"empty", "", "Incoming buffer size [0] isn't big enough for a presentation timestamp [5]"},
        {"first marker 0", "200005bf21", "Wrong delimiter bit [0] should be [1]"},
        {"second marker 0", "210004bf21", "Wrong delimiter bit [0] should be [1]"},
        {"third marker 0", "210005bf20", "Wrong delimiter bit [0] should be [1]"},
    };
    for (const auto& c : cases) {
        // A new capture for each row keeps the counts below to that row alone.
        mpegts::test::CapturedDropLines expected;
        size_t position = 100;
        EXPECT_FALSE(PresentationTimestampReader::TryParse(BufferOfHex(c.bytes), &position)) << c.name;
        // A failed read leaves the caller's position as it was.
        EXPECT_EQ(position, 100u) << c.name;
        EXPECT_EQ(expected.CountContaining(c.warning), 1u) << c.name;
        EXPECT_EQ(expected.Count(), 1u) << c.name << ": the first cleared bit ends the read";
    }
}

TEST(PresentationTimestampTest, BuilderRefusesMissingFields) {
    EXPECT_EQ(
        ThrownMessage([] { PresentationTimestampBuilder().WithPtsDtsIndicator(PtsDtsIndicator::kOnlyPts).Build(); }),
        "timeStampIn90kHzUnits_ needs to be set");
    // A timestamp of 0 is a value like any other: with it set, the complaint moves on to the
    // indicator. When both are missing, the timestamp is reported first.
    EXPECT_EQ(ThrownMessage([] { PresentationTimestampBuilder().WithTimeStampIn90kHzUnits(0).Build(); }),
              "ptsDtsIndicator_ needs to be set");
    EXPECT_EQ(ThrownMessage([] { PresentationTimestampBuilder().Build(); }), "timeStampIn90kHzUnits_ needs to be set");
}

TEST(PtsDtsIndicatorTest, PrintsItsNames) {
    // The field has two bits, so 0 to 3 are the values it can hold. 4 lies outside and prints as
    // its number with the full type name.
    const std::vector<std::pair<PtsDtsIndicator, std::string>> cases = {
        {PtsDtsIndicator::kNoPtsOrDts, "kNoPtsOrDts"},
        {PtsDtsIndicator::kForbidden, "kForbidden"},
        {PtsDtsIndicator::kOnlyPts, "kOnlyPts"},
        {PtsDtsIndicator::kPtsAndDts, "kPtsAndDts"},
        {static_cast<PtsDtsIndicator>(4), "[Unknown tavrin::media::mpegts::parsing::pes::PtsDtsIndicator=4]"},
    };
    for (const auto& c : cases) {
        std::ostringstream text;
        text << c.first;
        EXPECT_EQ(text.str(), c.second);
    }
}

TEST(PacketizedElementaryStreamPacketBuilderTest, SetsThePacketLengthOfAudioStreamsOnly) {
    struct Case {
        const char* name;
        uint8_t streamId;
        boost::optional<size_t> payloadSize;
        uint16_t packetLength;
    };
    // The length counts what follows it: 3 bytes of flags and header length, 5 of PTS, then the
    // payload, so 1000 becomes 1008. 65527 + 8 just fits in 16 bits and one more byte gives 0,
    // which stands for "no length". The size near the top of size_t would wrap to 7 if 8 were
    // simply added to it. Video gets 0 at any size.
    const std::vector<Case> cases = {
        {"audio, 1000 bytes", 0xC0, size_t{1000}, 1008},
        {"audio, no payload size", 0xC0, boost::none, 8},
        {"audio, the largest length", 0xDF, size_t{65527}, 65535},
        {"audio, one byte more than a length holds", 0xC0, size_t{65528}, 0},
        {"audio, a size near the top of size_t", 0xC0, ~size_t{0}, 0},
        {"video, 1000 bytes", 0xE0, size_t{1000}, 0},
        {"video, last id", 0xEF, size_t{10}, 0},
    };
    for (const auto& c : cases) {
        PacketizedElementaryStreamPacketBuilder builder;
        builder.WithStreamId(c.streamId).WithPresentationTimestamp(90000);
        if (c.payloadSize) {
            builder.WithPayloadSize(*c.payloadSize);
        }
        const parsing::pes::Packet packet = builder.Build();
        EXPECT_EQ(packet.streamId, c.streamId) << c.name;
        EXPECT_EQ(packet.packetLength, c.packetLength) << c.name;
        EXPECT_EQ(packet.GetPtsDtsIndicator(), PtsDtsIndicator::kOnlyPts) << c.name;
        EXPECT_EQ(packet.headerDataLength, 5) << c.name;
        EXPECT_EQ(packet.presentationTimestamp, boost::make_optional(uint64_t{90000})) << c.name;
    }
}

TEST(PacketizedElementaryStreamPacketBuilderTest, RefusesStreamIdsOfNeitherAudioNorVideo) {
    // 0xBF and 0xF0 lie right beside the accepted range 0xC0 to 0xEF. No timestamp is set here,
    // and the stream id is still what gets reported.
    for (const uint8_t id : {0xBD, 0xBE, 0xBF, 0xF0, 0xFF, 0x00}) {
        EXPECT_EQ(ThrownMessage([id] { PacketizedElementaryStreamPacketBuilder().WithStreamId(id).Build(); }),
                  "streamId_ should be valid audio or video stream id")
            << static_cast<int>(id);
    }
    EXPECT_EQ(ThrownMessage([] { PacketizedElementaryStreamPacketBuilder().WithPayloadSize(10).Build(); }),
              "streamId_ needs to be set");
}

// The header built, written and read back: 00 00 01 | E0 | length 0 | 80 80 05 | PTS 90000.
TEST(PacketizedElementaryStreamPacketBuilderTest, BuiltHeadersWriteAndReadBackByteForByte) {
    struct Case {
        const char* name;
        uint8_t streamId;
        size_t payloadSize;
        uint64_t pts;
        std::string bytes;
    };
    // 0x6c is 108, the 100 payload bytes plus 8, and an empty audio payload still has length 8.
    // Video has length 0 in spite of its 5000 bytes. The last five bytes of each row are the
    // timestamp.
    const std::vector<Case> cases = {
        {"video, PTS 90000", 0xE0, 5000, 90000,
         "000001e0000080800521"
         "0005bf21"},
        {"audio, PTS 0", 0xC0, 100, 0,
         "000001c0006c80800521"
         "00010001"},
        {"audio, PTS 2^33 - 1", 0xC0, 0, kLargestPts,
         "000001c000088080052f"
         "ffffffff"},
    };
    for (const auto& c : cases) {
        const parsing::pes::Packet packet = PacketizedElementaryStreamPacketBuilder()
                                                .WithStreamId(c.streamId)
                                                .WithPayloadSize(c.payloadSize)
                                                .WithPresentationTimestamp(c.pts)
                                                .Build();
        // 14 bytes are 6 for start code, stream id and length, 3 for flags and header length, and
        // 5 for the PTS. The payload itself is not written.
        auto buffer = memory::BufferFactory().CreateBuffer(14, 14);
        ASSERT_EQ(parsing::pes::PacketWriter::AddToBuffer(packet, buffer, 0), 14u) << c.name;
        EXPECT_EQ(HexOf(*buffer), c.bytes) << c.name;
        size_t position = 0;
        const auto read = parsing::pes::PacketReader::TryParse(buffer, &position, boost::none);
        ASSERT_TRUE(read) << c.name;
        EXPECT_EQ(position, 14u) << c.name;
        EXPECT_EQ(read->streamId, c.streamId) << c.name;
        EXPECT_EQ(read->presentationTimestamp, boost::make_optional(c.pts)) << c.name;
    }
}

}  // namespace
}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
