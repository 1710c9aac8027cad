// The readers' byte helpers over views of every start and size in buffers split every way: words read
// in place or across fragments, and buffers made from views that share the viewed blocks.
#include "CommonTest/FragmentedBytes.h"
#include "Rtcp/Parsing/RtcpParsingUtilities.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {
namespace {

using memory::Buffer2;
using tavrin::crypto::test::BytesOf;
using tavrin::crypto::test::MakeFragmented;
using tavrin::crypto::test::Split;
using View = memory::Buffer2View<const uint8_t*>;

// Consecutive values from 0xa0, so a byte taken from the wrong place shows. The 16 used here all
// have their top bit set, which brings out a mistaken sign extension.
std::vector<uint8_t> Counting(size_t count) {
    std::vector<uint8_t> bytes(count);
    for (size_t index = 0; index < count; ++index) {
        bytes[index] = static_cast<uint8_t>(0xa0 + index);
    }
    return bytes;
}

// Whole, split inside the first word, at a word's end, twice, with an empty fragment and in four.
const std::vector<std::vector<size_t>> kSplits{{}, {1}, {4}, {5, 9}, {4, 4}, {2, 3, 14}};

// Goes through each start and offset that leaves a whole word, so words lie within one fragment,
// across two, and at a view that itself starts inside a fragment.
TEST(RtcpParsingUtilitiesTest, ReadsWordsInPlaceAndAcrossFragments) {
    const auto bytes = Counting(16);
    for (const auto& at : kSplits) {
        const Buffer2 buffer = MakeFragmented(Split(bytes, at));
        for (size_t start = 0; start <= bytes.size(); ++start) {
            const View view(buffer, start, bytes.size() - start);
            // Written as a sum because GetSize() - 4 would wrap around for views shorter than four
            // bytes. For those, and for the empty view at start 16, the loop does not run.
            for (size_t offset = 0; offset + 4 <= view.GetSize(); ++offset) {
                const uint8_t* word = bytes.data() + start + offset;
                // Big-endian, so the word at 0 is a0a1a2a3. The cast comes before the shift
                // because a byte is promoted to int, and a0 << 24 would not fit in one.
                const uint32_t expected = static_cast<uint32_t>(word[0]) << 24 | static_cast<uint32_t>(word[1]) << 16 |
                                          static_cast<uint32_t>(word[2]) << 8 | word[3];
                EXPECT_EQ(RtcpParsingUtilities::ReadUInt32(view, offset), expected)
                    << "split " << at.size() << " start " << start << " offset " << offset;
            }
        }
    }
}

TEST(RtcpParsingUtilitiesTest, BufferOfAViewHoldsItsBytesInTheSourceBlocks) {
    const auto bytes = Counting(16);
    for (const auto& at : kSplits) {
        const Buffer2 buffer = MakeFragmented(Split(bytes, at));
        // The addresses of the source's blocks. A fragment made from a view must point to one of
        // them; a copy would have an address of its own.
        std::set<const uint8_t*> blocks;
        for (size_t index = 0; index < buffer.GetNumberOfFragments(); ++index) {
            blocks.insert(buffer.GetFragment(index).data.get());
        }
        for (size_t start = 0; start <= bytes.size(); ++start) {
            for (size_t size = 0; start + size <= bytes.size(); ++size) {
                const std::string where =
                    "split " + std::to_string(at.size()) + " at " + std::to_string(start) + "+" + std::to_string(size);
                const View view(buffer, start, size);
                const Buffer2 made = RtcpParsingUtilities::BufferOf(view);
                EXPECT_EQ(made.GetTotalSize(), size) << where;
                EXPECT_EQ(BytesOf(made), std::vector<uint8_t>(bytes.begin() + start, bytes.begin() + start + size))
                    << where;
                for (size_t index = 0; index < made.GetNumberOfFragments(); ++index) {
                    // Compares the block and not the position in it; the byte comparison above
                    // covers the position.
                    EXPECT_EQ(blocks.count(made.GetFragment(index).data.get()), 1u) << where;
                    EXPECT_TRUE(made.GetFragment(index).IsValid()) << where;
                }
                if (size == 0) {
                    // An empty view gives a buffer without fragments, wherever it starts, and not
                    // one with an empty fragment.
                    EXPECT_EQ(made.GetNumberOfFragments(), 0u) << where;
                } else if (view.IsContiguous()) {
                    EXPECT_EQ(made.GetNumberOfFragments(), 1u) << where;
                }
            }
        }
    }
}

}  // namespace
}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
