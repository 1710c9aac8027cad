/*
 * Checks how an Annex B byte stream is cut into NAL units. Hand-written streams and encoder output
 * are wrapped in buffers of one or more fragments, an iterator made by the factory is drained, and
 * the units are copied out and compared with the expected bytes. Units are views into the input,
 * so one test compares their addresses as well as their contents.
 */
#include "H264TestStreams.h"

#include "Media/Video/H264AnnexBParsingIterator.h"
#include "Media/Video/H264AnnexBParsingIteratorFactory.h"

#include "CommonTest/FragmentedBytes.h"

#include "Common/Memory/Buffer2.h"
#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/BufferFactory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace video {
namespace {

using test::Bytes;

// Walks the fragments and joins their bytes. A null data pointer ends the walk at once, so a view
// with no data gives an empty result, and the HasNext check leaves the loop before GetNext would
// be called on the last fragment.
Bytes H264AnnexBParsingIteratorBytesOf(const memory::Buffer2View<uint8_t*>& view) {
    Bytes bytes;
    for (auto it = view.GetFragmentIterator(); it.GetFragmentInfo().data != nullptr; it = it.GetNext()) {
        const auto info = it.GetFragmentInfo();
        bytes.insert(bytes.end(), info.data, info.data + info.size);
        if (!it.HasNext()) {
            break;
        }
    }
    return bytes;
}

// Drains the iterator. An empty unit still counts as a result, as the cases with two codes in a
// row show, so the loop ends only on a false GetNext.
std::vector<Bytes> UnitsOf(const memory::Buffer2& input) {
    const H264AnnexBParsingIteratorFactory factory(std::make_shared<memory::BufferFactory>());
    const auto iterator = factory.CreateIterator(memory::Buffer2View<const uint8_t*>(input));
    std::vector<Bytes> units;
    while (const auto unit = iterator->GetNext()) {
        units.push_back(H264AnnexBParsingIteratorBytesOf(*unit));
    }
    // Once at the end, the iterator has to stay there when asked again.
    EXPECT_FALSE(iterator->GetNext());
    return units;
}

TEST(H264AnnexBParsingIteratorTest, SplitsAtStartCodesWithFiveBytesLeft) {
    struct Case {
        const char* name;
        Bytes stream;
        std::vector<Bytes> units;
    };
    // A start code counts only when at least five bytes remain from its first byte. The stream 0 0
    // 1 0x65 has four and gives nothing, and in the case near the end the second code sits at
    // offset 6 of 10, so its bytes stay in the unit.
    const Case cases[] = {
        {"four-byte code and one byte", {0, 0, 0, 1, 0x65}, {{0x65}}},
        {"too short for any code", {0, 0, 1, 0x65}, {}},
        {"three-byte code and two bytes", {0, 0, 1, 0x65, 0x88}, {{0x65, 0x88}}},
        {"leading bytes dropped", {0xAA, 0xBB, 0, 0, 1, 0x67, 0x42, 0, 0, 1, 0x68, 0xCE}, {{0x67, 0x42}, {0x68, 0xCE}}},
        {"extra zero stays with the unit before",
         {0, 0, 1, 0x67, 0x42, 0, 0, 0, 0, 1, 0x68, 0xCE},
         {{0x67, 0x42, 0}, {0x68, 0xCE}}},
        {"code near the end stays inside",
         {0, 0, 1, 0x65, 0x88, 0x99, 0, 0, 1, 0x41},
         {{0x65, 0x88, 0x99, 0, 0, 1, 0x41}}},
        {"two codes in a row", {0, 0, 1, 0, 0, 1, 0x65, 0x88}, {{}, {0x65, 0x88}}},
        {"two four-byte codes in a row",
         {0, 0, 0, 1, 0, 0, 0, 1, 0x65, 0x88, 0x99, 0xAA},
         {{}, {0x65, 0x88, 0x99, 0xAA}}},
        {"ones without two zeros before them are data",
         {0, 0, 1, 1, 0, 1, 1, 0, 0, 1, 0x68, 0xCE, 0x38, 0x80},
         {{1, 0, 1, 1}, {0x68, 0xCE, 0x38, 0x80}}},
        {"no start code", {0x11, 0x22, 0, 0, 2, 0x33, 0x44, 0x55, 0x66, 0x77}, {}},
        {"emulation prevention kept", {0, 0, 1, 0x65, 0, 0, 3, 1, 0x77}, {{0x65, 0, 0, 3, 1, 0x77}}},
        {"empty", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UnitsOf(crypto::test::MakeFragmented({c.stream})), c.units);
        // Split over two and three fragments: the same units, still sharing the input's storage.
        if (c.stream.size() >= 4) {
            EXPECT_EQ(UnitsOf(crypto::test::MakeFragmented(crypto::test::Split(c.stream, {2}))), c.units);
            // The size check matters here: for the empty stream the unsigned subtraction would
            // wrap round. With four bytes it gives 2.
            EXPECT_EQ(UnitsOf(crypto::test::MakeFragmented(crypto::test::Split(c.stream, {1, c.stream.size() - 2}))),
                      c.units);
        }
    }
}

TEST(H264AnnexBParsingIteratorTest, UnitsShareTheInputsStorage) {
    const Bytes stream = {0, 0, 0, 1, 0x67, 0x42, 0x00, 0x1E, 0, 0, 1, 0x68, 0xCE, 0x38, 0x80};
    memory::Buffer2 input = crypto::test::MakeFragmented({stream});
    // Taken before Clear, since the units' addresses are compared with it afterwards.
    const uint8_t* base = input.GetFragment(0).GetBytes();
    const auto iterator = H264AnnexBParsingIteratorFactory(std::make_shared<memory::BufferFactory>())
                              .CreateIterator(memory::Buffer2View<const uint8_t*>(input).Slice(0, stream.size()));
    input.Clear();  // the iterator holds the storage itself
    const auto first = iterator->GetNext();
    const auto second = iterator->GetNext();
    ASSERT_TRUE(first && second);
    // The four-byte code fills offsets 0 to 3 and the first unit 4 to 7; the three-byte code at 8
    // puts the second unit at 11.
    EXPECT_EQ(first->GetFragmentIterator().GetFragmentInfo().data, base + 4);
    EXPECT_EQ(second->GetFragmentIterator().GetFragmentInfo().data, base + 11);
    EXPECT_EQ(H264AnnexBParsingIteratorBytesOf(*second), (Bytes{0x68, 0xCE, 0x38, 0x80}));

    // A view that starts inside the input: offsets count from the view.
    memory::Buffer2 again = crypto::test::MakeFragmented({stream});
    // The view covers 8 bytes from offset 7, that is 0x1E, the three-byte code and the last unit.
    // The 0x1E lies before the first code of this view and is dropped.
    const auto inner = H264AnnexBParsingIteratorFactory(std::make_shared<memory::BufferFactory>())
                           .CreateIterator(memory::Buffer2View<const uint8_t*>(again, 7, 8));
    const auto unit = inner->GetNext();
    ASSERT_TRUE(unit);
    EXPECT_EQ(H264AnnexBParsingIteratorBytesOf(*unit), (Bytes{0x68, 0xCE, 0x38, 0x80}));
    EXPECT_FALSE(inner->GetNext());
}

// The units of libx264 streams, against a plain split of the same bytes.
TEST(H264AnnexBParsingIteratorTest, FindsTheNalUnitsOfEncoderStreams) {
    const std::vector<std::vector<std::string>> encodings = {
        {"-i", "testsrc2=size=640x360:rate=30", "-frames:v", "5", "-c:v", "libx264", "-slices", "3", "-pix_fmt",
         "yuv420p"},
        {"-i", "testsrc=size=322x242:rate=25", "-frames:v", "5", "-c:v", "libx264", "-profile:v", "high", "-pix_fmt",
         "yuv420p"},
    };
    for (const auto& encoding : encodings) {
        const std::string stream = test::EncodeWithFfmpeg(encoding);
        const Bytes bytes(stream.begin(), stream.end());
        const auto expected = test::SplitAnnexB(stream);
        // Without this floor, an encoder that produced nothing could give two empty lists that
        // match.
        ASSERT_GT(expected.size(), 5u);
        EXPECT_EQ(UnitsOf(crypto::test::MakeFragmented({bytes})), expected) << encoding[1];
        EXPECT_EQ(UnitsOf(crypto::test::MakeFragmented(crypto::test::Split(bytes, {100, bytes.size() / 2}))), expected);
    }
}

}  // namespace
}  // namespace video
}  // namespace media
}  // namespace tavrin
