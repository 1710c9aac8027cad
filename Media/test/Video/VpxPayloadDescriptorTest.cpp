// VP8 (RFC 7741 section 4.2) and VP9 (RFC 9628 section 4.2) payload descriptors: what we send, and
// how received descriptors are measured, stripped and read.
#include "Video/Vp8PayloadDescriptor.h"
#include "Video/Vp8PayloadFragmentationStrategy.h"
#include "Video/Vp9PayloadFragmentationStrategy.h"
#include "VpxPayloadBytes.h"

#include "CommonTest/CapturedWarnings.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "MediaTest/CountedDrops.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace video {
namespace {

using pipeline::MediaMarker;
using test::BufferOf;
using test::BytesOf;
using Bytes = std::vector<uint8_t>;

std::string Printed(const IVpxPayloadDescriptor& descriptor) {
    std::ostringstream stream;
    stream << descriptor;
    return stream.str();
}

// The size counts the parts that were passed in and does not depend on the flag bits. A frame
// starts where S is 1 and partitionId is 0.
TEST(Vp8PayloadDescriptorTest, SizeStartAndPrintFollowTheFieldsGiven) {
    using Ext = Vp8PayloadDescriptorExtensionField;
    using Pid = Vp8PayloadDescriptorPictureId;
    struct Row {
        uint8_t head;
        std::optional<Ext> extension;
        std::optional<Pid> pictureId;
        std::optional<uint8_t> tl0PicIdx;
        std::optional<Vp8PayloadDescriptorTidYKeyIdx> tidYKeyIdx;
        size_t size;
        bool start;
        std::string printed;
    };
    // Head 0x96 is binary 1001 0110: X=1, S=1 and partitionId=6, so it does not start a frame
    // despite S. Extension 0xF3 sets I, L, T and K and leaves RSV=3. That row's size is 5: head,
    // extension, a one-byte picture ID, tl0PicIdx and tidYKeyIdx. Pid{true, 291} takes two bytes,
    // which makes 1 + 1 + 2 = 4. tl0PicIdx and tidYKeyIdx count towards the size but are not
    // printed.
    const std::vector<Row> rows = {
        {0x10, {}, {}, {}, {}, 1, true, "Vp8PayloadDescriptor[X=0, R1=0, N=0, S=1, R2=0, partitionId=0]"},
        {0x11, {}, {}, {}, {}, 1, false, "Vp8PayloadDescriptor[X=0, R1=0, N=0, S=1, R2=0, partitionId=1]"},
        {0x00, {}, {}, {}, {}, 1, false, "Vp8PayloadDescriptor[X=0, R1=0, N=0, S=0, R2=0, partitionId=0]"},
        {0x30, {}, {}, {}, {}, 1, true, "Vp8PayloadDescriptor[X=0, R1=0, N=1, S=1, R2=0, partitionId=0]"},
        {0x08, {}, {}, {}, {}, 1, false, "Vp8PayloadDescriptor[X=0, R1=1, N=0, S=0, R2=0, partitionId=0]"},
        {0x40, {}, {}, {}, {}, 1, false, "Vp8PayloadDescriptor[X=0, R1=0, N=0, S=0, R2=1, partitionId=0]"},
        {0x90,
         Ext{0x00},
         {},
         {},
         {},
         2,
         true,
         "Vp8PayloadDescriptor[X=1, R1=0, N=0, S=1, R2=0, partitionId=0, I=0, L=0, T=0, K=0, RSV=0]"},
        {0x90,
         Ext{0x80},
         Pid{false, 5},
         {},
         {},
         3,
         true,
         "Vp8PayloadDescriptor[X=1, R1=0, N=0, S=1, R2=0, partitionId=0, I=1, L=0, T=0, K=0, RSV=0, pictureId=5]"},
        {0x90,
         Ext{0x80},
         Pid{true, 291},
         {},
         {},
         4,
         true,
         "Vp8PayloadDescriptor[X=1, R1=0, N=0, S=1, R2=0, partitionId=0, I=1, L=0, T=0, K=0, RSV=0, pictureId=291]"},
        {0x96, Ext{0xF3}, Pid{false, 127}, 7, Vp8PayloadDescriptorTidYKeyIdx{0x40}, 5, false,
         "Vp8PayloadDescriptor[X=1, R1=0, N=0, S=1, R2=0, partitionId=6, I=1, L=1, T=1, K=1, RSV=3, pictureId=127]"},
        {0x90,
         Ext{0x10},
         {},
         {},
         Vp8PayloadDescriptorTidYKeyIdx{0x2A},
         3,
         true,
         "Vp8PayloadDescriptor[X=1, R1=0, N=0, S=1, R2=0, partitionId=0, I=0, L=0, T=0, K=1, RSV=0]"},
        // Without an extension field nothing is checked, whatever X says.
        {0x90,
         {},
         Pid{false, 9},
         {},
         {},
         2,
         true,
         "Vp8PayloadDescriptor[X=1, R1=0, N=0, S=1, R2=0, partitionId=0, pictureId=9]"},
    };
    for (const auto& row : rows) {
        const Vp8PayloadDescriptor descriptor(Vp8PayloadDescriptorHead{row.head}, row.extension, row.pictureId,
                                              row.tl0PicIdx, row.tidYKeyIdx);
        EXPECT_EQ(descriptor.GetSize(), row.size) << row.printed;
        EXPECT_EQ(descriptor.IsStartOfFrame(), row.start) << row.printed;
        EXPECT_EQ(Printed(descriptor), row.printed);
    }
}

// A disagreement is reported by one debug assertion, but the descriptor is still built from the
// parts as given; the constructor does not throw.
TEST(Vp8PayloadDescriptorTest, FieldsThatDisagreeWithTheirFlagsAreReportedAndKept) {
    using Ext = Vp8PayloadDescriptorExtensionField;
    struct Row {
        uint8_t head;
        uint8_t extension;
        std::optional<uint8_t> tl0PicIdx;
        std::optional<Vp8PayloadDescriptorTidYKeyIdx> tidYKeyIdx;
        size_t size;
        std::string report;
    };
    // The size follows the parts, not the flags: with L=1 and no index it is 2, with L=0 and index
    // 7 it is 3. Row five has T=0 and K=1; K alone already calls for the tidYKeyIdx octet, though
    // the text prints T. No row passes a picture ID, so I=1 is a disagreement.
    const std::vector<Row> rows = {
        {0x10, 0x00, {}, {}, 2, "with and without extension field. X=0, extensionField=0"},
        {0x90, 0x40, {}, {}, 2, "with and without temporalLevelZeroIndex. L=1, temporalLevelZeroIndex=N/A"},
        {0x90, 0x00, 7, {}, 3, "with and without temporalLevelZeroIndex. L=0, temporalLevelZeroIndex=7"},
        {0x90, 0x20, {}, {}, 2, "with and without tidYKeyIdxField. T=1, tidYKeyIdxField=N/A"},
        {0x90, 0x10, {}, {}, 2, "with and without tidYKeyIdxField. T=0, tidYKeyIdxField=N/A"},
        {0x90, 0x80, {}, {}, 2, "with and without pictureId. I=1, pictureId=N/A"},
    };
    // Several rows raise the same kind of warning, and each one must be counted.
    tavrin::test::UnthrottledWarnings unthrottled;
    for (const auto& row : rows) {
        tavrin::test::ExpectedDebugAssertions expected;
        const Vp8PayloadDescriptor descriptor(Vp8PayloadDescriptorHead{row.head}, Ext{row.extension}, {}, row.tl0PicIdx,
                                              row.tidYKeyIdx);
        EXPECT_EQ(descriptor.GetSize(), row.size) << row.report;
        EXPECT_EQ(expected.Count(), 1u) << row.report;
        EXPECT_EQ(expected.CountContaining("Trying to construct Vp8PayloadDescriptor " + row.report), 1u) << row.report;
    }
}

// The octet depends on the first flag alone: 0x10 has the S bit for the start of a frame, 0x00 has
// no bit set.
TEST(Vp8PayloadFragmentationStrategyTest, SendsOneByteDescriptorsSharedPerFirstFlag) {
    const Vp8PayloadFragmentationStrategy strategy;
    EXPECT_EQ(strategy.GetMediaProtocol(), pipeline::MediaProtocol::kVp8);
    EXPECT_EQ(BytesOf(strategy.GetPayloadDescriptor(true, false)), Bytes{0x10});
    EXPECT_EQ(BytesOf(strategy.GetPayloadDescriptor(false, true)), Bytes{0x00});
    // Compares the pointers, not the bytes: the strategy hands out the same buffer again, whatever
    // the last flag says.
    EXPECT_EQ(strategy.GetPayloadDescriptor(true, false), strategy.GetPayloadDescriptor(true, true));
    EXPECT_EQ(strategy.GetPayloadDescriptor(false, false), strategy.GetPayloadDescriptor(false, true));
}

// Received descriptors: the measured length, what removal and parsing give, and the warning of any
// failure. Examples after RFC 7741 section 4.2 and its figures.
TEST(Vp8PayloadFragmentationStrategyTest, ReceivedDescriptorsAreMeasuredStrippedAndParsed) {
    // The three operations can differ on one input: the size may be known while removal fails, and
    // removal may work while parsing fails.
    struct Row {
        Bytes data;
        std::optional<size_t> size;       // empty: measuring fails
        std::optional<Bytes> removed;     // empty: removal fails
        std::optional<Bytes> parsedData;  // empty: parsing fails
        std::string parsed;               // the parsed descriptor, printed
        size_t warnings;                  // failures reported by the three operations together
    };
    const std::string head = "Vp8PayloadDescriptor[X=1, R1=0, N=0, S=1, R2=0, partitionId=0, ";
    // In 0x90 0x80 0x81 0x23 the octet 0x81 has its top bit set, so the picture ID takes two
    // bytes: 1 * 256 + 35 = 291, and the descriptor is 4 bytes long. 0xE0 sets I, L and T, one
    // byte each: 1 + 1 + 3 = 5. T and K share an octet, so K alone gives 3. 0x90 0x80 0x80
    // measures as 4 although 3 bytes are there; measuring reports nothing, the other two report
    // once each. A lone 0x10 is complete and leaves an empty payload.
    const std::vector<Row> rows = {
        {{0x10, 0x9d, 0x01},
         1,
         Bytes{0x9d, 0x01},
         Bytes{0x9d, 0x01},
         "Vp8PayloadDescriptor[X=0, R1=0, N=0, S=1, R2=0, partitionId=0]",
         0},
        {{0x10}, 1, Bytes{}, Bytes{}, "Vp8PayloadDescriptor[X=0, R1=0, N=0, S=1, R2=0, partitionId=0]", 0},
        {{}, {}, {}, {}, "", 3},
        {{0x90}, {}, {}, {}, "", 3},
        {{0x90, 0x80}, {}, {}, {}, "", 3},
        {{0x90, 0x00, 0xAA}, 2, Bytes{0xAA}, Bytes{0xAA}, head + "I=0, L=0, T=0, K=0, RSV=0]", 0},
        {{0x90, 0x80, 0x05, 0xAA}, 3, Bytes{0xAA}, Bytes{0xAA}, head + "I=1, L=0, T=0, K=0, RSV=0, pictureId=5]", 0},
        {{0x90, 0x80, 0x81, 0x23, 0xAA},
         4,
         Bytes{0xAA},
         Bytes{0xAA},
         head + "I=1, L=0, T=0, K=0, RSV=0, pictureId=291]",
         0},
        {{0x90, 0xE0, 0x05, 0x07, 0x40, 0xAA},
         5,
         Bytes{0xAA},
         Bytes{0xAA},
         head + "I=1, L=1, T=1, K=0, RSV=0, pictureId=5]",
         0},
        {{0x90, 0x10, 0x2A, 0xAA}, 3, Bytes{0xAA}, Bytes{0xAA}, head + "I=0, L=0, T=0, K=1, RSV=0]", 0},
        // A 15-bit picture ID announced but cut: removal and parsing refuse.
        {{0x90, 0x80, 0x80}, 4, {}, {}, "", 2},
        // Parsing wants a byte after the extension octet, removal does not.
        {{0x90, 0x00}, 2, Bytes{}, {}, "", 1},
        {{0x90, 0x40, 0x07}, 3, Bytes{}, {}, "", 1},
        {{0x90, 0x20, 0x40}, 3, Bytes{}, Bytes{}, head + "I=0, L=0, T=1, K=0, RSV=0]", 0},
    };
    const Vp8PayloadFragmentationStrategy strategy;
    tavrin::test::UnthrottledWarnings unthrottled;
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.data));
        tavrin::test::CountedDrops expected;
        const auto data = BufferOf(row.data);
        // 99 is no size that occurs in the table, so it shows that a failed measurement leaves the
        // output untouched.
        size_t size = 99;
        EXPECT_EQ(strategy.TryGetPayloadDescriptorSize(data, &size), row.size.has_value());
        EXPECT_EQ(size, row.size.value_or(99));
        std::shared_ptr<const memory::IBuffer> removed;
        EXPECT_EQ(strategy.TryRemovePayloadDescriptor(data, &removed), row.removed.has_value());
        if (row.removed) {
            EXPECT_EQ(BytesOf(removed), *row.removed);
        } else {
            EXPECT_EQ(removed, nullptr);
        }
        std::shared_ptr<const memory::IBuffer> parsedData;
        std::shared_ptr<IVpxPayloadDescriptor> parsed;
        EXPECT_EQ(strategy.TryParseAndRemovePayloadDescriptor(data, &parsedData, &parsed), row.parsedData.has_value());
        if (row.parsedData) {
            EXPECT_EQ(BytesOf(parsedData), *row.parsedData);
            EXPECT_EQ(Printed(*parsed), row.parsed);
            // The parsed descriptor must account for exactly the bytes that were cut off: 4 bytes
            // in with 1 left means a size of 3.
            EXPECT_EQ(parsed->GetSize(), row.data.size() - row.parsedData->size());
        } else {
            EXPECT_EQ(parsed, nullptr);
            EXPECT_EQ(parsedData, nullptr);
        }
        EXPECT_EQ(expected.Count(), row.warnings);
    }
}

TEST(Vp8PayloadFragmentationStrategyTest, WarningsNameWhatWasMissing) {
    const Vp8PayloadFragmentationStrategy strategy;
    tavrin::test::UnthrottledWarnings unthrottled;
    // One counter covers all six calls, so each text below has to be specific enough to match a
    // single one of them.
    tavrin::test::CountedDrops expected;
    size_t size = 0;
    std::shared_ptr<const memory::IBuffer> data;
    std::shared_ptr<IVpxPayloadDescriptor> parsed;
    strategy.TryGetPayloadDescriptorSize(BufferOf({}), &size);
    strategy.TryGetPayloadDescriptorSize(BufferOf({0x90}), &size);
    strategy.TryGetPayloadDescriptorSize(BufferOf({0x90, 0x80}), &size);
    // 0x80 in the picture ID octet announces a second byte. Removal compares the measured 4 bytes
    // with the 3 present; parsing fails when it reads byte number 3, counted from zero.
    strategy.TryRemovePayloadDescriptor(BufferOf({0x90, 0x80, 0x80}), &data);
    strategy.TryParseAndRemovePayloadDescriptor(BufferOf({0x90, 0x80, 0x80}), &data, &parsed);
    strategy.TryParseAndRemovePayloadDescriptor(BufferOf({}), &data, &parsed);
    EXPECT_EQ(expected.CountContaining("Buffer size [0] is less or equal than payloadDescriptorBytes [0] (#1)"), 1u);
    EXPECT_EQ(expected.CountContaining("Buffer size [1] is less or equal than payloadDescriptorBytes [1] (#2)"), 1u);
    EXPECT_EQ(expected.CountContaining("Buffer size [2] is less or equal than payloadDescriptorBytes [2] (#3)"), 1u);
    EXPECT_EQ(expected.CountContaining("Buffer size [3] is less than payloadDescriptorSize [4]"), 1u);
    EXPECT_EQ(expected.CountContaining("tried to read byte number [3] of buffer that only contains [3] bytes"), 1u);
    EXPECT_EQ(expected.CountContaining("tried to read byte number [0] of buffer that only contains [0] bytes"), 1u);
}

TEST(Vp8PayloadFragmentationStrategyTest, FlagsComeFromSPartitionAndMarkerKeyFramesFromThePBit) {
    struct Row {
        Bytes data;
        MediaMarker marker;
        bool flagsRead;
        bool begins;
        bool ends;
        bool keyFrame;
        size_t warnings;
    };
    // begins needs S=1 and partition 0, ends is the marker alone. A key frame needs the beginning
    // and a zero lowest bit in the first byte after the descriptor: 0x50 has it clear, 0x51 has it
    // set. With 0x00 0x50 the bit is clear, but the fragment does not begin the frame. In 0x90
    // 0x80 0x05 0x50 the descriptor's three bytes are skipped first. 0x10 alone begins a frame but
    // has no byte to test, one warning; empty data fails in both calls, two warnings.
    const std::vector<Row> rows = {
        {{0x10, 0x50, 0x01}, MediaMarker::kLastPacketInFrame, true, true, true, true, 0},
        {{0x10, 0x51, 0x01}, MediaMarker::kNone, true, true, false, false, 0},
        {{0x00, 0x50}, MediaMarker::kNone, true, false, false, false, 0},
        {{0x11, 0x50}, MediaMarker::kLastPacketInFrame, true, false, true, false, 0},
        {{0x90, 0x80, 0x05, 0x50}, MediaMarker::kNone, true, true, false, true, 0},
        {{0x10}, MediaMarker::kNone, true, true, false, false, 1},
        {{}, MediaMarker::kNone, false, false, false, false, 2},
    };
    const Vp8PayloadFragmentationStrategy strategy;
    tavrin::test::UnthrottledWarnings unthrottled;
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.data));
        tavrin::test::CountedDrops expected;
        bool begins = false;
        bool ends = false;
        EXPECT_EQ(strategy.TryExtractPayloadDescriptorFirstLastFlags(BufferOf(row.data), row.marker, &begins, &ends),
                  row.flagsRead);
        EXPECT_EQ(begins, row.begins);
        EXPECT_EQ(ends, row.ends);
        EXPECT_EQ(strategy.IsFirstFragmentOfKeyFrame(BufferOf(row.data)), row.keyFrame);
        EXPECT_EQ(expected.Count(), row.warnings);
    }
}

// Bit 0x08 marks the beginning and 0x04 the end, so a frame in one packet gets 0x0C.
TEST(Vp9PayloadFragmentationStrategyTest, SendsOneByteDescriptorsWithBeginAndEndBits) {
    const Vp9PayloadFragmentationStrategy strategy;
    EXPECT_EQ(strategy.GetMediaProtocol(), pipeline::MediaProtocol::kVp9);
    EXPECT_EQ(BytesOf(strategy.GetPayloadDescriptor(true, true)), Bytes{0x0C});
    EXPECT_EQ(BytesOf(strategy.GetPayloadDescriptor(true, false)), Bytes{0x08});
    EXPECT_EQ(BytesOf(strategy.GetPayloadDescriptor(false, true)), Bytes{0x04});
    EXPECT_EQ(BytesOf(strategy.GetPayloadDescriptor(false, false)), Bytes{0x00});
    // The pointers are compared, so equal arguments must give the same buffer and not an equal
    // copy.
    EXPECT_EQ(strategy.GetPayloadDescriptor(true, false), strategy.GetPayloadDescriptor(true, false));
}

// Received VP9 descriptors, measured in full: picture ID, layer indices in both modes, reference
// indices, scalability structure (RFC 9628 figures 2, 3 and 4).
TEST(Vp9PayloadFragmentationStrategyTest, ReceivedDescriptorsAreMeasuredInFull) {
    // removable says whether the measured length fits the data. warnings counts measuring and
    // removal together, and removal measures again, so a problem found while measuring counts
    // twice and one found by removal once.
    struct Row {
        Bytes data;
        std::optional<size_t> size;
        bool removable;
        size_t warnings;
        std::string warning;
    };
    const std::vector<Row> rows = {
        {{0x0C, 0xAA}, 1, true, 0, ""},
        {{}, {}, false, 2, "Buffer size [0] is less or equal than payloadDescriptorBytes [0] (#1)"},
        {{0x80}, {}, false, 2, "Buffer size [1] is less or equal than payloadDescriptorBytes [1] (#2)"},
        {{0x80, 0x05}, 2, true, 0, ""},
        {{0x80, 0x85, 0x12}, 3, true, 0, ""},
        {{0xA0, 0x05, 0x20, 0x07, 0xAA}, 4, true, 0, ""},
        {{0xB0, 0x05, 0x20, 0xAA}, 3, true, 0, ""},
        {{0x50, 0x03, 0x05, 0x04, 0xAA}, 4, true, 0, ""},
        {{0x50, 0x03, 0x05}, {}, false, 2, "Buffer size [3] is less or equal than payloadDescriptorBytes [3] (#3)"},
        // Three spatial layers with their sizes: 1 + 3 * 4 structure bytes.
        {{0x02, 0x50, 0, 1, 0, 1, 0, 2, 0, 2, 0, 4, 0, 4, 0xAA}, 14, true, 0, ""},
        // Two picture descriptions, the first with one P_DIFF.
        {{0x02, 0x08, 0x02, 0x04, 0x01, 0x00, 0xAA}, 6, true, 0, ""},
        // A structure cut short counts nothing; the descriptor still measures.
        {{0x02}, 1, true, 2, "Buffer size [1] is less or equal than offset [1] (#1)"},
        {{0x02, 0x08}, 1, true, 2, "Buffer size [2] is less or equal than offset [2] (#2)"},
        {{0x02, 0x08, 0x02, 0x04}, 1, true, 2, "Buffer size [4] is less or equal than offset [5] (#2)"},
        // Sizes that run past the data: measured, then refused.
        {{0x02, 0x50, 0, 1}, 14, false, 1, "Buffer size [4] is less than payloadDescriptorSize [14]"},
        {{0x80, 0x80}, 3, false, 1, "Buffer size [2] is less than payloadDescriptorSize [3]"},
    };
    const Vp9PayloadFragmentationStrategy strategy;
    tavrin::test::UnthrottledWarnings unthrottled;
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.data));
        tavrin::test::CountedDrops expected;
        const auto data = BufferOf(row.data);
        size_t size = 99;
        EXPECT_EQ(strategy.TryGetPayloadDescriptorSize(data, &size), row.size.has_value());
        EXPECT_EQ(size, row.size.value_or(99));
        std::shared_ptr<const memory::IBuffer> removed;
        EXPECT_EQ(strategy.TryRemovePayloadDescriptor(data, &removed), row.removable);
        if (row.removable) {
            // The rest must be the input from the measured size on, so removable rows must name a
            // size. For a structure cut short only the first octet goes: 0x02 0x08 leaves 0x08.
            EXPECT_EQ(BytesOf(removed), Bytes(row.data.begin() + static_cast<long>(*row.size), row.data.end()));
        } else {
            EXPECT_EQ(removed, nullptr);
        }
        EXPECT_EQ(expected.Count(), row.warnings);
        if (!row.warning.empty()) {
            EXPECT_EQ(expected.CountContaining(row.warning), row.warnings);
        }
    }
}

TEST(Vp9PayloadFragmentationStrategyTest, FlagsComeFromBAndEAndADisagreeingMarkerIsReported) {
    const Vp9PayloadFragmentationStrategy strategy;
    tavrin::test::UnthrottledWarnings unthrottled;
    tavrin::test::CountedDrops expected;
    bool begins = false;
    bool ends = false;
    EXPECT_TRUE(strategy.TryExtractPayloadDescriptorFirstLastFlags(BufferOf({0x0C, 0xAA}),
                                                                   MediaMarker::kLastPacketInFrame, &begins, &ends));
    EXPECT_TRUE(begins && ends);
    EXPECT_EQ(expected.Count(), 0u);
    // The same payload without the marker: the flags still come from the descriptor, and the
    // marker only leads to a report.
    EXPECT_TRUE(
        strategy.TryExtractPayloadDescriptorFirstLastFlags(BufferOf({0x0C, 0xAA}), MediaMarker::kNone, &begins, &ends));
    EXPECT_TRUE(begins && ends);
    // Both flags are still true from the call before, so this also shows that the call writes
    // false and does not just leave them.
    EXPECT_TRUE(strategy.TryExtractPayloadDescriptorFirstLastFlags(BufferOf({0x00, 0xAA}),
                                                                   MediaMarker::kLastPacketInFrame, &begins, &ends));
    EXPECT_FALSE(begins || ends);
    // The counter runs through the whole test: one report is for the end bit without a marker, one
    // for the marker without an end bit.
    EXPECT_EQ(expected.CountContaining("VP9 last RTP fragment marker does not match payload's MediaMarker"), 2u);
    EXPECT_FALSE(strategy.TryExtractPayloadDescriptorFirstLastFlags(BufferOf({}), MediaMarker::kNone, &begins, &ends));
    EXPECT_EQ(expected.CountContaining("Buffer size [0] must not be zero"), 1u);
}

// A peer's VP9 descriptor is stripped but not read: each one is counted, nothing asserts, and the
// payloads after it are parsed alike.
TEST(Vp9PayloadFragmentationStrategyTest, ParsingHandsOutAnEmptyDescriptorAndCountsIt) {
    const Vp9PayloadFragmentationStrategy strategy;
    tavrin::test::CountedDrops expected;
    for (const uint8_t picture : {0x05, 0x06}) {
        std::shared_ptr<const memory::IBuffer> data;
        std::shared_ptr<IVpxPayloadDescriptor> parsed;
        ASSERT_TRUE(strategy.TryParseAndRemovePayloadDescriptor(BufferOf({0x88, picture, 0xAA}), &data, &parsed));
        EXPECT_EQ(BytesOf(data), Bytes{0xAA});
        EXPECT_EQ(Printed(*parsed), "Vp9PayloadDescriptor[]");
        EXPECT_FALSE(parsed->IsStartOfFrame());
        EXPECT_EQ(parsed->GetSize(), 0u);
    }
    // The same two events are counted by key, by text and in total, so nothing else was reported.
    EXPECT_EQ(expected.Of("vp9-descriptor-not-implemented"), 2u);
    EXPECT_EQ(expected.CountContaining("Vp9 is not implemented"), 2u);
    EXPECT_EQ(expected.Count(), 2u);
}

TEST(Vp9PayloadFragmentationStrategyTest, KeyFrameTestNeedsBAndAFrameHeaderAfterTheDescriptor) {
    const Vp9PayloadFragmentationStrategy strategy;
    tavrin::test::UnthrottledWarnings unthrottled;
    tavrin::test::CountedDrops expected;
    EXPECT_FALSE(strategy.IsFirstFragmentOfKeyFrame(BufferOf({})));
    EXPECT_EQ(expected.CountContaining("Buffer size [0] must not be zero"), 1u);
    // The descriptor takes both bytes, head and picture ID, so no frame header is left: size 2 is
    // not greater than 2.
    EXPECT_FALSE(strategy.IsFirstFragmentOfKeyFrame(BufferOf({0x88, 0x05})));
    EXPECT_EQ(expected.CountContaining("Buffer size [2] must be greater than [2]"), 1u);
    // 0x04 has the end bit but not B, so the fragment is no beginning and the answer is false
    // whatever bytes follow.
    EXPECT_FALSE(strategy.IsFirstFragmentOfKeyFrame(BufferOf({0x04, 0x82, 0x49, 0x83, 0x42, 0x00})));
}

}  // namespace
}  // namespace video
}  // namespace media
}  // namespace tavrin
