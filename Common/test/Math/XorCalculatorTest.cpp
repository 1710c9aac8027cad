/*
 * XORs two operands into a destination, once from a fragmented view and once from plain pointers,
 * and pins lengths, alignment, refusals and overlap. The calculator tests cover the first three;
 * the overlap test calls the MathUtilities functions directly. Refused calls are checked twice, by
 * the text of the exception and by the destination bytes, which must be the same as before the
 * call.
 */
#include "Common/Math/MathUtilities.h"
#include "Common/Memory/Buffer2View.h"
#include "CommonTest/MemoryTestSupport.h"
#include "Math/DefaultXorCalculator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrin {
namespace math {
namespace {

using memory::test::Bytes;
using View = memory::Buffer2View<const uint8_t*>;

// The failed check's text, or "" when the call is accepted.
template <typename Action>
std::string Refusal(Action action) {
    // An exception of another type is not caught here and fails the calling test. An accepted call
    // yields no text, so the callers' find returns npos and their EXPECT_NE reports it.
    try {
        action();
    } catch (const system::TavrinException& e) {
        return e.what();
    }
    return "";
}

TEST(XorCalculatorTest, ViewIsXoredFragmentByFragmentFromTheFirstByte) {
    struct Case {
        const char* name;
        std::vector<Bytes> pieces;
        Bytes second;
        Bytes destination;
        Bytes expected;
    };
    // The view's length decides how many bytes are written: in the third row two bytes become
    // 0x01^0x10 = 0x11 and 0x02^0x20 = 0x22, and the 0xCC behind them stays. The second operand
    // runs on across fragment borders and does not restart at each one.
    const Case cases[] = {
        {"one fragment", {{0x0F, 0xF0}}, {0xFF, 0xFF}, {0, 0}, {0xF0, 0x0F}},
        {"fragments", {{0x01, 0x02}, {0x03}, {0x04}}, {0xFF, 0xFF, 0xFF, 0xFF}, {0, 0, 0, 0}, {0xFE, 0xFD, 0xFC, 0xFB}},
        {"longer operands", {{0x01}, {0x02}}, {0x10, 0x20, 0x30}, {0xAA, 0xBB, 0xCC}, {0x11, 0x22, 0xCC}},
        {"empty view", {}, {0x10}, {0xAA}, {0xAA}},
    };
    const auto factory = memory::test::MakeFactory();
    const DefaultXorCalculator calculator;
    for (const auto& c : cases) {
        const memory::Buffer2 buffer = memory::test::MakeFragmented(factory, c.pieces);
        const View view(buffer);
        // The rows are const, so the call writes into a copy that starts with the row's bytes.
        Bytes destination = c.destination;
        calculator.Xor(view, c.second.data(), c.second.size(), destination.size(), destination.data());
        EXPECT_EQ(destination, c.expected) << c.name;
    }
}

TEST(XorCalculatorTest, PointerFormKeepsTheOperandsAlignedAtTheirLastByte) {
    const DefaultXorCalculator calculator;
    const Bytes first = {0x01, 0x02, 0x03};
    const Bytes second = {0xFF};
    Bytes destination(3, 0);
    // The single 0xFF meets the last byte, 0x03^0xFF = 0xFC, and the two leading bytes are copied.
    // Aligned at the first byte the result would be FE 02 03. Unlike the view form, this one
    // accepts a shorter operand.
    calculator.Xor(first.data(), first.size(), second.data(), second.size(), destination.size(), destination.data());
    EXPECT_EQ(destination, (Bytes{0x01, 0x02, 0xFC}));
}

TEST(XorCalculatorTest, ShortOperandsAreRefusedBeforeAnythingIsWritten) {
    const auto factory = memory::test::MakeFactory();
    // The fragments of 6 and 4 bytes matter: the second operand of 8 covers the first fragment, so
    // a check made fragment by fragment would write six bytes before it failed.
    const memory::Buffer2 buffer =
        memory::test::MakeFragmented(factory, {memory::test::Iota(6), memory::test::Iota(4)});
    const View view(buffer);
    const Bytes shortSecond(8, 0xFF);
    const Bytes longSecond(10, 0xFF);
    Bytes destination(10, 0xAA);
    // One byte short of the view's 10, to test the destination check on its own with a second
    // operand that is long enough.
    Bytes shortDestination(9, 0xAA);
    const DefaultXorCalculator calculator;

    EXPECT_NE(Refusal([&] {
                  calculator.Xor(view, shortSecond.data(), shortSecond.size(), destination.size(), destination.data());
              }).find("buffer size [10] is greater than the length of the second operand [8]"),
              std::string::npos);
    EXPECT_EQ(destination, Bytes(10, 0xAA));
    EXPECT_NE(Refusal([&] {
                  calculator.Xor(view, longSecond.data(), longSecond.size(), shortDestination.size(),
                                 shortDestination.data());
              }).find("buffer size [10] is greater than the length of the destination operand [9]"),
              std::string::npos);
    EXPECT_EQ(shortDestination, Bytes(9, 0xAA));
}

TEST(XorCalculatorTest, OverlapIsAcceptedOnlyInPlace) {
    const auto factory = memory::test::MakeFactory();
    const memory::Buffer2 buffer = memory::test::MakeFragmented(factory, {{0x01, 0x02, 0x03}, {0x04, 0x05}});
    const View view(buffer);
    // The view hands out const bytes, but the block belongs to this test's buffer and is writable,
    // so the cast lets the destination lie inside the source.
    auto* firstFragment = const_cast<uint8_t*>(view.GetFragmentIterator().GetFragmentInfo().data);
    const Bytes key(5, 0xFF);

    // In place over the first fragment: the destination is the view's own first bytes.
    MathUtilities::Xor(View(buffer, 0, 3), key.data(), 3, firstFragment, 3);
    EXPECT_EQ(Bytes(firstFragment, firstFragment + 3), (Bytes{0xFE, 0xFD, 0xFC}));

    // A destination one byte into the view's first fragment would overwrite bytes not yet read.
    EXPECT_NE(Refusal([&] {
                  MathUtilities::Xor(View(buffer, 0, 2), key.data(), 2, firstFragment + 1, 2);
              }).find("Source buffer 1 has invalid overlap with destination Buffer"),
              std::string::npos);
    EXPECT_EQ(Bytes(firstFragment, firstFragment + 3), (Bytes{0xFE, 0xFD, 0xFC}));

    Bytes storage = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60};
    const Bytes before = storage;
    EXPECT_NE(Refusal([&] {
                  // The operand covers bytes 1 to 5 of the storage and the destination bytes 0 to
                  // 4. They overlap without coinciding, which is refused.
                  MathUtilities::Xor(view, storage.data() + 1, 5, storage.data(), 5);
              }).find("Source buffer 2 has invalid overlap with destination Buffer"),
              std::string::npos);
    EXPECT_EQ(storage, before);
    // The second operand in place is fine.
    MathUtilities::Xor(View(buffer, 3, 2), storage.data(), 2, storage.data(), 2);
    // The view is the second fragment, untouched by the calls above: 0x04^0x10 = 0x14 and
    // 0x05^0x20 = 0x25. The bytes past the length of 2 keep their values.
    EXPECT_EQ(storage, (Bytes{0x14, 0x25, 0x30, 0x40, 0x50, 0x60}));
}

}  // namespace
}  // namespace math
}  // namespace tavrin
