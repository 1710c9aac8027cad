/*
 * Checks the XOR of two byte buffers of different lengths into a third. All three are lined up at
 * their last byte, a missing leading byte of an operand counts as zero, and the destination length
 * limits what is written. The destination may be a source itself, but an overlap with a different
 * end is refused before anything is written.
 */
#include "Common/Math/MathUtilities.h"

#include "Common/System/TavrinException.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavrin {
namespace math {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(MathUtilitiesTest, XorAlignsOperandsAtTheirLastByte) {
    struct Case {
        const char* name;
        Bytes first;
        Bytes second;
        Bytes destination;
        Bytes expected;
    };
    const Case cases[] = {
        {"equal lengths", {0x0F, 0xF0}, {0xFF, 0xFF}, {0, 0}, {0xF0, 0x0F}},
        {"short second", {0x01, 0x02, 0x03}, {0xFF}, {0, 0, 0}, {0x01, 0x02, 0xFC}},
        {"short first", {0xFF}, {0x01, 0x02, 0x03}, {0, 0, 0}, {0x01, 0x02, 0xFC}},
        {"long destination", {0x01, 0x02}, {0x10, 0x20}, {0xAA, 0xBB, 0, 0}, {0xAA, 0xBB, 0x11, 0x22}},
        {"short destination", {0x01, 0x02, 0x03, 0x04}, {0x10, 0x20}, {0, 0, 0}, {0x02, 0x13, 0x24}},
        {"empty operand is zero", {}, {0x05, 0x06}, {0, 0}, {0x05, 0x06}},
        {"empty destination", {0x01}, {0x02}, {}, {}},
    };
    // Taken by value because Xor writes into the destination, and the table is const.
    for (auto c : cases) {
        MathUtilities::Xor(c.first.data(), c.first.size(), c.second.data(), c.second.size(), c.destination.data(),
                           c.destination.size());
        EXPECT_EQ(c.destination, c.expected) << c.name;
    }
}

TEST(MathUtilitiesTest, InPlaceXorIsAccepted) {
    Bytes data = {0x01, 0x02, 0x03};
    const Bytes key = {0xFF, 0xFF};
    MathUtilities::Xor(data.data(), data.size(), key.data(), key.size(), data.data(), data.size());
    // The two key bytes meet the last two data bytes, 0x02 ^ 0xFF = 0xFD and 0x03 ^ 0xFF = 0xFC;
    // the first has no partner and stays.
    EXPECT_EQ(data, (Bytes{0x01, 0xFD, 0xFC}));
}

TEST(MathUtilitiesTest, OverlapThatDoesNotEndOnTheSameByteIsRefused) {
    Bytes storage = {0x01, 0x02, 0x03, 0x04, 0x05};
    const Bytes before = storage;
    const Bytes key = {0xFF, 0xFF, 0xFF};
    try {
        // The source covers bytes 0 to 2 and the destination 1 to 3, so writing one result would
        // overwrite a source byte still belonging to another position.
        MathUtilities::Xor(storage.data(), 3, key.data(), key.size(), storage.data() + 1, 3);
        FAIL() << "overlap accepted";
    } catch (const system::TavrinException& e) {
        EXPECT_NE(std::string(e.what()).find("Source buffer 1 has invalid overlap with destination Buffer"),
                  std::string::npos);
    }
    try {
        // Here the second source, bytes 2 to 4, shares just byte 2 with the destination, which is
        // enough for a refusal.
        MathUtilities::Xor(key.data(), key.size(), storage.data() + 2, 3, storage.data(), 3);
        FAIL() << "overlap accepted";
    } catch (const system::TavrinException& e) {
        EXPECT_NE(std::string(e.what()).find("Source buffer 2 has invalid overlap"), std::string::npos);
    }
    EXPECT_EQ(storage, before) << "nothing is written";
}

}  // namespace
}  // namespace math
}  // namespace tavrin
