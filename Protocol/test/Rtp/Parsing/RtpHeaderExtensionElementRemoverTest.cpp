// Elements taken out of header-extension blocks on their bytes (RFC 8285 one-byte and two-byte
// forms, RFC 3550 opaque profiles): a table of blocks with the bytes left, then many generated blocks,
// each checked against reading the block, removing the elements and writing it again.
#include "CommonTest/FragmentedBytes.h"
#include "CommonTest/HexBytes.h"
#include "Protocol/Rtp/Parsing/RtpHeaderExtension.h"
#include "Protocol/Rtp/Parsing/RtpHeaderExtensionMap.h"
#include "Rtp/Parsing/RtpHeaderExtensionBuilder.h"
#include "Rtp/Parsing/RtpHeaderExtensionElementRemover.h"
#include "Rtp/Parsing/RtpHeaderExtensionReaderFactory.h"
#include "Rtp/Parsing/RtpHeaderExtensionWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {
namespace {

using sdp::HeaderExtensionElementDataType;
using tavrin::crypto::test::BytesOf;
using tavrin::crypto::test::FromHex;
using tavrin::crypto::test::MakeFragmented;
using tavrin::crypto::test::ToHex;

// abs-send-time 3, playout-delay 5, ext-marker 8 and ori-seq 200 removed; toffset 1 kept.
std::shared_ptr<RtpHeaderExtensionMap> MakeMap() {
    // Id 200 does not fit in the four id bits of the one-byte form, so its removal can be
    // exercised in two-byte blocks alone. Ids not bound here, such as 4 or 77, belong to no kind
    // and must be kept.
    auto map = std::make_shared<RtpHeaderExtensionMap>();
    map->Bind(1, HeaderExtensionElementDataType::kTransmissionTimeOffset);
    map->Bind(3, HeaderExtensionElementDataType::kAbsoluteSendTime);
    map->Bind(5, HeaderExtensionElementDataType::kPlayoutDelay);
    map->Bind(8, HeaderExtensionElementDataType::kExtMarker);
    map->Bind(200, HeaderExtensionElementDataType::kOriSeq);
    return map;
}

// One list for both routes: the remover gets it at construction, and RemoveByRebuilding walks it
// kind by kind. If the two were given different kinds, comparing their results would mean nothing.
const std::vector<HeaderExtensionElementDataType> kRemoved = {
    HeaderExtensionElementDataType::kAbsoluteSendTime, HeaderExtensionElementDataType::kPlayoutDelay,
    HeaderExtensionElementDataType::kExtMarker, HeaderExtensionElementDataType::kOriSeq};

// Offers two independent ways to the same answer, one working on the bytes and one through parsed
// objects, over the same map and the same kinds, so that the tests can hold one against the other.
class RtpHeaderExtensionElementRemoverTest : public ::testing::Test {
protected:
    // The remover's answer: false when refused, else the block left (empty when it goes).
    bool Remove(const std::vector<uint8_t>& block, size_t size, std::vector<uint8_t>* left) const {
        // One byte more than the remover may use, set to 0xee. Taking elements out can only
        // shorten a block, so the output needs no more room than the input.
        std::vector<uint8_t> out(size + 1, 0xee);
        size_t length = 0;
        // On a refusal the caller's vector is left as it was, so callers look at it only after a
        // true answer.
        if (!remover_.TryRemove(block.data(), size, out.data(), &length)) {
            return false;
        }
        EXPECT_LE(length, size);
        EXPECT_EQ(out[size], 0xee) << "written past its room";
        left->assign(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(length));
        return true;
    }

    // The same through the reader, the builder and the writer.
    bool RemoveByRebuilding(const std::vector<uint8_t>& block, size_t size, std::vector<uint8_t>* left) const {
        // The buffer holds the whole vector while size is passed on separately, so bytes behind
        // the declared size are present but must not be read as part of the block.
        const memory::Buffer2 buffer = MakeFragmented({block});
        RtpHeaderExtension read;
        if (!reader_.TryRead(memory::Buffer2View<const uint8_t*>(buffer), size, nullptr, &read)) {
            return false;
        }
        RtpHeaderExtensionBuilder builder(map_);
        builder.WithHeaderExtension(std::move(read));
        for (const auto kind : kRemoved) {
            // Takes out one element per kind, the first with that id. In "8001 8002 1000" the 8001
            // goes and 8002 stays, and the remover has to follow the same rule.
            builder.WithoutElement(kind);
        }
        RtpHeaderExtension built;
        // A block that was read without a refusal must also be buildable after the removal, so a
        // failure here is an error and not a refusal.
        EXPECT_TRUE(builder.TryBuildHeaderExtension(&built));
        // No elements is not enough for the block to go. "bede0001 f0000000" has none, yet the
        // bytes from the end mark on are carried as a raw tail and keep the block in place.
        if (built.elements.IsEmpty() && built.GetRawTailLength() == 0) {
            left->clear();
            return true;
        }
        // Filled with 0x5a and not zeros, so padding the writer forgot to set would show up as a
        // difference.
        memory::Buffer2 out = MakeFragmented({std::vector<uint8_t>(built.GetBlockLength(), 0x5a)});
        EXPECT_EQ(writer_.AddToBuffer(built, memory::Buffer2View<uint8_t*>(out), 0), built.GetBlockLength());
        *left = BytesOf(out);
        return true;
    }

    // Declared ahead of the reader and the remover because members are initialised in the order of
    // declaration and both are made from this map.
    const std::shared_ptr<RtpHeaderExtensionMap> map_ = MakeMap();
    const RtpHeaderExtensionReader reader_ = RtpHeaderExtensionReaderFactory(map_).GetHeaderExtensionReader();
    const RtpHeaderExtensionWriter writer_{};
    const RtpHeaderExtensionElementRemover remover_{*map_, kRemoved};
};

// Each row runs through both routes, so the table fixes what the rebuilding route does as well,
// and the generated test below can rest on it.
TEST_F(RtpHeaderExtensionElementRemoverTest, TakesTheElementsOutByteForByte) {
    // In the first row elements of 4, 4 and 2 bytes go and 4 bytes stay, so the word count falls
    // from 4 to 1 and the trailing padding is dropped. In the two-byte row 5 bytes stay and are
    // padded to 8, which makes 2 words.
    struct Row {
        const char* name;
        std::string block;
        // "refused", or the block left ("" when it goes).
        std::string left;
    };
    // clang-format off
    const std::vector<Row> rows = {
        {"three of four go", "bede0004 32aabbcc 52001002 8002 12010203 0000", "bede0001 12010203"},
        {"padding goes with the element behind it", "bede0004 12010203 00 32aabbcc 00 52001002 8002",
         "bede0001 12010203"},
        {"padding before a kept element stays", "bede0003 32aabbcc 00 12010203 000000", "bede0002 00 12010203 000000"},
        {"only removed elements: the block goes", "bede0003 32aabbcc 52001002 8002 0000", ""},
        {"nothing removed", "bede0002 12010203 41aabb 00", "bede0002 12010203 41aabb 00"},
        {"nothing removed, a word of padding at the end goes", "bede0003 12010203 41aabb00 00000000",
         "bede0002 12010203 41aabb00"},
        {"nothing removed, padding before an element stays", "bede0003 12010203 00000000 41aabb00",
         "bede0003 12010203 00000000 41aabb00"},
        {"only padding: the block goes", "bede0002 00000000 00000000", ""},
        {"no area: the block goes", "bede0000", ""},
        {"only the first of an id goes", "bede0002 8001 8002 1000 0000", "bede0001 8002 1000"},
        {"an end mark keeps the rest with the padding before it", "bede0003 8001 00 f0 32aabbcc 00000000",
         "bede0003 00f032aa bbcc0000 00000000"},
        {"id 0 with a length ends the elements too", "bede0002 32aabbcc 05ffeedd", "bede0001 05ffeedd"},
        {"an end mark at once keeps the area", "bede0001 f0000000", "bede0001 f0000000"},
        {"two-byte form", "10000004 0303aabbcc 0503001002 0103010203 00", "10000002 0103010203 000000"},
        {"two-byte form keeps its profile's low bits", "100a0002 c8000800 0102 0000", "100a0001 0102 0000"},
        {"two-byte id 200 of eight bytes", "10000003 c8080102030405060708 0000", ""},
        {"two-byte: an empty element is kept", "10000002 0400 0303aabbcc 00", "10000001 0400 0000"},
        {"opaque profile: kept whole", "12340002 32aabbcc 52001002", "12340002 32aabbcc 52001002"},
        {"opaque profile without area goes", "12340000", ""},
        {"a one-byte element past the area", "bede0001 3faabbcc", "refused"},
        {"a two-byte header cut off", "10000001 0101aa 03", "refused"},
        {"a two-byte element past the area", "10000001 0103aabb", "refused"},
        {"declared words past the size", "bede0002 32aabbcc", "refused"},
        {"shorter than a word", "bede00", "refused"},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<uint8_t> block = FromHex(row.block);
        std::vector<uint8_t> left;
        const bool removed = Remove(block, block.size(), &left);
        // Both sides are turned to the same hex form, so the spaces in the rows do not matter. The
        // word "refused" is checked for first, since it is not hex and must not reach FromHex, and
        // no hex text can equal it.
        EXPECT_EQ(removed ? ToHex(left) : "refused", row.left == "refused" ? "refused" : ToHex(FromHex(row.left)));
        std::vector<uint8_t> rebuilt;
        const bool rebuiltRemoved = RemoveByRebuilding(block, block.size(), &rebuilt);
        EXPECT_EQ(rebuiltRemoved, removed);
        // After a refusal the vectors hold no result, so they are compared only when both routes
        // accepted the block.
        if (removed && rebuiltRemoved) {
            EXPECT_EQ(ToHex(left), ToHex(rebuilt));
        }
    }
}

// Blocks of random elements, padding, end marks, profiles and damage; each size declared exactly or
// with bytes to spare behind the block.
TEST_F(RtpHeaderExtensionElementRemoverTest, AgreesWithReadingRemovingAndWritingAgain) {
    // A fixed seed, so a failure comes back on the next run with the same block.
    std::mt19937 random(55);
    // The bound must not be 0, as it is used as a divisor; the damage step below checks for an
    // empty area for that reason.
    const auto below = [&random](uint32_t bound) { return static_cast<uint32_t>(random() % bound); };
    // Mixes ids that are removed (3, 5, 8), bound but kept (1), not bound (4), and the two that
    // end the elements in the one-byte form (15, and 0 with a length).
    const uint8_t oneByteIds[] = {1, 3, 5, 8, 4, 15, 0};
    const uint8_t twoByteIds[] = {1, 3, 5, 8, 200, 15, 77};
    // 0xBEDE stands twice to raise its share: two blocks in five are one-byte, two are two-byte
    // and one has an opaque profile, whose area must come through whole whatever it looks like.
    const uint16_t profiles[] = {0xBEDE, 0xBEDE, 0x1000, 0x100f, 0x4321};
    size_t rewritten = 0;
    size_t refused = 0;
    for (int round = 0; round < 20000; ++round) {
        const uint16_t profile = profiles[below(5)];
        const bool oneByte = profile == 0xBEDE;
        std::vector<uint8_t> area;
        const uint32_t elements = below(7);
        for (uint32_t element = 0; element < elements; ++element) {
            // About one time in four up to two zero bytes go before the element, to exercise
            // padding between elements as well as at the end.
            area.insert(area.end(), below(4) == 0 ? below(3) : 0, 0);
            if (oneByte) {
                const uint8_t id = oneByteIds[below(7)];
                // Mostly 3 bytes for ids 3 and 5 and 1 byte for the others; one time in four a
                // length from 1 to 16, the full range of the form.
                const uint32_t length = below(4) == 0 ? below(16) + 1 : (id == 3 || id == 5 ? 3 : 1);
                // Id 0 with length 1 would give the header byte 0x00, which is padding, and the
                // data byte after it would then be taken for a header.
                if (id == 0 && length == 1) {
                    continue;
                }
                area.push_back(static_cast<uint8_t>(id << 4 | (length - 1)));
                for (uint32_t index = 0; index < length; ++index) {
                    area.push_back(static_cast<uint8_t>(below(256)));
                }
            } else {
                const uint8_t id = twoByteIds[below(7)];
                // Here 0 is possible too, since the two-byte form can carry an empty element; the
                // upper end is 19.
                const uint32_t length = below(3) == 0 ? below(20) : (id == 200 ? 8 : 3);
                area.push_back(id);
                area.push_back(static_cast<uint8_t>(length));
                for (uint32_t index = 0; index < length; ++index) {
                    area.push_back(static_cast<uint8_t>(below(256)));
                }
            }
        }
        // Fills up to a whole word: 7 bytes get 1 more, and 8 get none because the outer remainder
        // turns 4 into 0. One time in four another word of zeros follows, which both routes must
        // drop when it trails the elements.
        area.insert(area.end(), (4 - area.size() % 4) % 4 + (below(4) == 0 ? 4 : 0), 0);
        if (!area.empty() && below(8) == 0) {
            // Damage: a byte of the area changed.
            area[below(static_cast<uint32_t>(area.size()))] = static_cast<uint8_t>(below(256));
        }
        auto words = static_cast<uint16_t>(area.size() / 4);
        // Now and then the header claims one word more than the area has. That is refused unless
        // the declared size takes in at least four of the spare bytes added below, which then
        // count as area.
        if (below(16) == 0) {
            words = static_cast<uint16_t>(words + 1);
        }
        std::vector<uint8_t> block = {static_cast<uint8_t>(profile >> 8), static_cast<uint8_t>(profile),
                                      static_cast<uint8_t>(words >> 8), static_cast<uint8_t>(words)};
        block.insert(block.end(), area.begin(), area.end());
        const size_t size = block.size();
        // Bytes that do not belong to the block, at most 6, with a value that is easy to tell from
        // padding if it leaks into the result.
        block.insert(block.end(), below(4) == 0 ? 1 + below(6) : 0, 0x77);
        const size_t declared = below(2) == 0 ? size : block.size();

        std::vector<uint8_t> left;
        std::vector<uint8_t> rebuilt;
        const bool removed = Remove(block, declared, &left);
        // Stops at the first disagreement and prints the block and its declared size, which is
        // enough to make a table row of it.
        ASSERT_EQ(RemoveByRebuilding(block, declared, &rebuilt), removed) << ToHex(block) << " of " << declared;
        if (!removed) {
            ++refused;
            continue;
        }
        ASSERT_EQ(ToHex(left), ToHex(rebuilt)) << ToHex(block) << " of " << declared;
        // Compared with the block alone, without the spare bytes; otherwise an unchanged block
        // with bytes behind it would count as rewritten.
        if (left != std::vector<uint8_t>(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(size))) {
            ++rewritten;
        }
    }
    // The generator reaches each outcome often.
    EXPECT_GT(refused, 1000u);
    // Out of 20000 rounds at least a quarter must change the block; without these bounds a
    // generator that yields mostly refused or untouched blocks would pass while testing little.
    EXPECT_GT(rewritten, 5000u);
}

TEST(RtpHeaderExtensionElementRemoverKindsTest, RemovesOnlyKindsTheMapBinds) {
    const auto map = MakeMap();
    // True as soon as a listed kind is bound to an id in the map; an empty list, or a kind the map
    // does not know, gives false.
    EXPECT_TRUE(RtpHeaderExtensionElementRemover(*map, kRemoved).RemovesAny());
    EXPECT_FALSE(RtpHeaderExtensionElementRemover(*map, {}).RemovesAny());
    const RtpHeaderExtensionElementRemover unbound(*map, {HeaderExtensionElementDataType::kVideoOrientation});
    EXPECT_FALSE(unbound.RemovesAny());
    const std::vector<uint8_t> block = FromHex("bede0001 32aabbcc");
    std::vector<uint8_t> out(block.size());
    size_t length = 0;
    // With nothing to remove the call still succeeds and writes the block out, so a caller that
    // skips the RemovesAny question gets the same 8 bytes back.
    ASSERT_TRUE(unbound.TryRemove(block.data(), block.size(), out.data(), &length));
    EXPECT_EQ(ToHex(std::vector<uint8_t>(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(length))),
              ToHex(block));
}

}  // namespace
}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
