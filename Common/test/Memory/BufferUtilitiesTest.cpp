/*
 * Checks the helpers that search, copy, compare and convert buffer contents, mostly on data split
 * over several segments or fragments. The fixture supplies a factory and small text buffers, and
 * tests place a value or range across a boundary so that code looking at one piece alone would
 * fail. Views and iterators read memory owned by the buffer they came from, which therefore stays
 * in scope while they are used. Requests that are too long throw, with one exception: zero filling
 * cuts the range and logs a warning.
 */
#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/BufferUtilities.h"
#include "Common/Memory/OwningBufferIterator.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/MemoryTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tavrin {
namespace memory {
namespace test {
namespace {

using Buffers = std::vector<std::shared_ptr<const IBuffer>>;
using ConstView = Buffer2View<const uint8_t*>;
using MutableView = Buffer2View<uint8_t*>;

// GoogleTest constructs the fixture anew for each test, so no test sees a factory used by another.
class BufferUtilitiesTest : public ::testing::Test {
protected:
    std::shared_ptr<const IBuffer> Text(const std::string& text) const {
        return BufferUtilities::CreateBufferWithData(factory_, text);
    }

    // The text split over two joined buffers after `split` characters.
    std::shared_ptr<const IBuffer> SplitText(const std::string& text, size_t split) const {
        // A split at 0 or at the full length leaves one of the two buffers empty, which brings
        // empty parts into the tests.
        return factory_->CreateBuffer(Buffers{Text(text.substr(0, split)), Text(text.substr(split))});
    }

    std::shared_ptr<const BufferFactory> factory_ = MakeFactory();
};

TEST_F(BufferUtilitiesTest, GetLineSplitsSdpLikeText) {
    // The line ends at the first line feed, and a carriage return right before it is dropped, but
    // just one: "a\r\r\n" gives "a\r". Text without a line feed is taken whole and leaves an empty
    // rest, and "abc\r" still loses its trailing carriage return.
    struct Case {
        std::string input;
        std::string line;
        std::string rest;
    } cases[] = {
        {"v=0\r\no=x\r\n", "v=0", "o=x\r\n"},
        {"o=x\r\n", "o=x", ""},
        {"abc", "abc", ""},
        {"abc\r", "abc", ""},
        {"\r\n", "\r", ""},
        {"\n", "", ""},
        {"a\r\r\n", "a\r", ""},
    };
    for (const auto& c : cases) {
        // Trying each split position puts the carriage return and the line feed into different
        // buffers at least once, and checks that the split doesn't affect the result.
        for (size_t split = 0; split <= c.input.size(); ++split) {
            std::shared_ptr<const IBuffer> rest;
            const auto line = BufferUtilities::GetLine(SplitText(c.input, split), &rest);
            EXPECT_EQ(BufferUtilities::BufferToString(line), c.line) << c.input << " split " << split;
            EXPECT_EQ(BufferUtilities::BufferToString(rest), c.rest) << c.input << " split " << split;
        }
    }
    // The text without a line feed is the input object itself.
    const auto abc = Text("abc");
    std::shared_ptr<const IBuffer> rest;
    // This compares pointers, not contents: no slice or copy is made when the whole text is the
    // line.
    EXPECT_EQ(BufferUtilities::GetLine(abc, &rest), abc);

    // The reader's loop passes one variable as both input and rest.
    std::shared_ptr<const IBuffer> text = Text("a=1\r\nb=2\r\nc=3");
    std::vector<std::string> lines;
    // GetLine must be done with the input before it stores the rest, since both are the same
    // variable here. The rest shrinks to "b=2\r\nc=3", then "c=3", then nothing, and the empty
    // rest ends the loop.
    while (text->GetSize() != 0) {
        lines.push_back(BufferUtilities::BufferToString(BufferUtilities::GetLine(text, &text)));
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"a=1", "b=2", "c=3"}));
}

TEST_F(BufferUtilitiesTest, FindCountsFromTheStart) {
    // The result is counted from the start of the buffer and not from the start position:
    // searching from 3 finds the second 'c' at 5, not 2.
    EXPECT_EQ(BufferUtilities::Find(Text("abcabc"), 'c', 3), 5u);
    EXPECT_EQ(BufferUtilities::Find(Text("abcabc"), 'c', 0), 2u);
    EXPECT_EQ(BufferUtilities::Find(Text("abcabc"), 'z', 0), ~size_t{0});
    EXPECT_EQ(BufferUtilities::Find(SplitText("abcd", 2), 'd', 0), 3u);
    // The search begins inside the first part and has to carry its position into the second, where
    // 'd' is at 2 + 1 = 3.
    EXPECT_EQ(BufferUtilities::Find(SplitText("abcd", 2), 'd', 1), 3u);
    // The one 'a' lies before the start position, so the result is the not-found value, the
    // largest size_t.
    EXPECT_EQ(BufferUtilities::Find(SplitText("abcd", 2), 'a', 1), ~size_t{0});
}

TEST_F(BufferUtilitiesTest, AssertBufferOffsetNeverWraps) {
    // An offset equal to the size is fine as long as the length is 0.
    BufferUtilities::AssertBufferOffset(10, 10, 0);
    EXPECT_NE(ThrownMessage([] {
                  BufferUtilities::AssertBufferOffset(10, 11, 0);
              }).find("The offset [11] should be <= than bufferSize [10]"),
              std::string::npos);
    // 10 - 4 leaves 6 bytes, and the check compares the length with that remainder.
    EXPECT_NE(ThrownMessage([] {
                  BufferUtilities::AssertBufferOffset(10, 4, 7);
              }).find("The length [7] should be <= than size after offset [6]"),
              std::string::npos);
    // 4 + (max - 2) wraps to 1, so comparing the sum with the size would accept it.
    EXPECT_FALSE(ThrownMessage([] { BufferUtilities::AssertBufferOffset(10, 4, ~size_t{0} - 2); }).empty());
}

TEST_F(BufferUtilitiesTest, CopyIBufferAcrossSegments) {
    // The empty buffer in the middle makes sure that a part without bytes is stepped over and not
    // taken for the end.
    const auto buffer = factory_->CreateBuffer(
        Buffers{MakeBuffer(*factory_, Iota(5)), MakeBuffer(*factory_, {}), MakeBuffer(*factory_, Iota(7, 5))});
    Bytes destination(12, 0xEE);
    // Six bytes from source offset 3 go to destination offset 2. They cross the boundary at 5, and
    // the 0xEE bytes on both sides show that nothing else was written.
    BufferUtilities::CopyIBuffer(destination.data(), 2, buffer, 3, 6);
    EXPECT_EQ(destination, (Bytes{0xEE, 0xEE, 3, 4, 5, 6, 7, 8, 0xEE, 0xEE, 0xEE, 0xEE}));
    // Cleared so that the bytes checked after the failing copy can only come from that copy.
    std::fill(destination.begin(), destination.end(), 0);
    // Just 12 - 5 = 7 bytes are available. The copy runs first and the shortfall is reported
    // afterwards, so a caller that catches the exception is left with a partly filled destination.
    EXPECT_NE(ThrownMessage([&] {
                  BufferUtilities::CopyIBuffer(destination.data(), 0, buffer, 5, 10);
              }).find("Failed to copy requested amount of data. Expected length [10], copied length [7]"),
              std::string::npos);
    EXPECT_EQ(Bytes(destination.begin(), destination.begin() + 7), Iota(7, 5));
    EXPECT_NE(ThrownMessage([&] {
                  BufferUtilities::CopyIBuffer(destination.data(), 0, buffer, 12, 1);
              }).find("copied length [0]"),
              std::string::npos);
}

TEST_F(BufferUtilitiesTest, DirectPointerOrCopy) {
    auto contiguous = MakeBuffer(*factory_, Iota(8));
    // One contiguous segment needs no copy: the pointer leads into the buffer's own memory, two
    // bytes in.
    EXPECT_EQ(BufferUtilities::GetDirectPointerOrAllocateCopy(contiguous, 2, 3)->GetPointer(),
              contiguous->GetDirectPointer()->GetPointer() + 2);
    const auto composite =
        factory_->CreateBuffer(Buffers{MakeBuffer(*factory_, Iota(4)), MakeBuffer(*factory_, Iota(4, 4))});
    // Bytes 2 to 5 cross the boundary at 4, so no single pointer covers them and a joined copy
    // comes back.
    const auto copy = BufferUtilities::GetDirectPointerOrAllocateCopy(composite, 2, 4);
    ASSERT_EQ(copy->GetLength(), 4u);
    EXPECT_EQ(Bytes(copy->GetPointer(), copy->GetPointer() + 4), Iota(4, 2));
    // An empty range gives the shared null pointer object, even at the very end of the buffer.
    EXPECT_EQ(BufferUtilities::GetDirectPointerOrAllocateCopy(composite, 8, 0), DirectPointer::kNullDirectPointer);
    EXPECT_FALSE(ThrownMessage([&] { BufferUtilities::GetDirectPointerOrAllocateCopy(composite, 6, 3); }).empty());
}

TEST_F(BufferUtilitiesTest, ComparisonsAreZeroOnlyForEqualBytes) {
    const Bytes bytes = Iota(8, 1);
    const auto buffer = factory_->CreateBuffer(Buffers{MakeBuffer(*factory_, Bytes(bytes.begin(), bytes.begin() + 3)),
                                                       MakeBuffer(*factory_, Bytes(bytes.begin() + 3, bytes.end()))});
    EXPECT_EQ(BufferUtilities::CompareIBuffer(buffer, bytes.data(), 8), 0);
    EXPECT_EQ(BufferUtilities::CompareIBuffer(buffer, bytes.data(), 0), 0);
    // With length 0 the null pointer is not read, so this compares as equal.
    EXPECT_EQ(BufferUtilities::CompareIBuffer(Buffer::kEmptyBuffer, nullptr, 0), 0);
    // One bit is flipped at each position in turn, on both sides of the boundary after byte 3, so
    // a comparison that skips a byte or a part is noticed.
    for (size_t i = 0; i < bytes.size(); ++i) {
        Bytes other = bytes;
        other[i] ^= 0x40;
        EXPECT_NE(BufferUtilities::CompareIBuffer(buffer, other.data(), 8), 0) << i;
    }
    EXPECT_NE(ThrownMessage([&] {
                  BufferUtilities::CompareIBuffer(buffer, bytes.data(), 9);
              }).find("Unable to compare length [9] of an IBuffer that only has a size of [8]."),
              std::string::npos);

    // The two buffers hold the same bytes cut 3|5 and 4|4. Their boundaries don't line up, so the
    // comparison has to advance through each side separately.
    Buffer2 threeFive =
        MakeFragmented(factory_, {Bytes(bytes.begin(), bytes.begin() + 3), Bytes(bytes.begin() + 3, bytes.end())});
    Buffer2 fourFour =
        MakeFragmented(factory_, {Bytes(bytes.begin(), bytes.begin() + 4), Bytes(bytes.begin() + 4, bytes.end())});
    EXPECT_EQ(BufferUtilities::CompareBuffer2View(ConstView(threeFive), ConstView(fourFour), 8), 0);
    EXPECT_EQ(BufferUtilities::CompareBuffer2View(ConstView(threeFive), bytes.data(), 8), 0);
    EXPECT_EQ(BufferUtilities::CompareBuffer2View(ConstView(), ConstView(), 0), 0);
    // The last byte is changed on one side at a time and restored by the second XOR, so the next
    // round starts from equal data. Length 7 stops just before the changed byte and must still
    // report equality.
    for (Buffer2* changed : {&threeFive, &fourFour}) {
        uint8_t* last = changed->GetFragment(1).GetBytes() + changed->GetFragment(1).size - 1;
        *last ^= 1;
        EXPECT_NE(BufferUtilities::CompareBuffer2View(ConstView(threeFive), ConstView(fourFour), 8), 0);
        EXPECT_EQ(BufferUtilities::CompareBuffer2View(ConstView(threeFive), ConstView(fourFour), 7), 0);
        *last ^= 1;
    }
    EXPECT_NE(ThrownMessage([&] {
                  BufferUtilities::CompareBuffer2View(ConstView(threeFive), bytes.data(), 9);
              }).find("Unable to compare length [9] of a Buffer2View that only has a size of [8]."),
              std::string::npos);
    // The first view has the 8 bytes but the second, starting at 1, has 7. Both sizes must be
    // checked.
    EXPECT_FALSE(ThrownMessage([&] {
                     BufferUtilities::CompareBuffer2View(ConstView(threeFive), ConstView(threeFive, 1, 7), 8);
                 }).empty());
}

TEST_F(BufferUtilitiesTest, GetUnsignedValueStoresInMachineOrder) {
    // The first fragment holds a single byte, so the reads at offset 0 take their high byte from
    // one fragment and the rest from the next.
    Buffer2 buffer = MakeFragmented(factory_, {{0x12}, {0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x11}});
    uint16_t two = 0;
    BufferUtilities::GetUnsignedValue(ConstView(buffer), 0, 2, &two);
    EXPECT_EQ(two, 0x1234);
    system::Uint24_t three;
    BufferUtilities::GetUnsignedValue(ConstView(buffer), 0, 3, &three);
    EXPECT_EQ(static_cast<uint32_t>(three), 0x123456u);
    system::Uint48_t six;
    BufferUtilities::GetUnsignedValue(ConstView(buffer), 1, 6, &six);
    // Offset 1 is where the second fragment begins, so this read and the next one lie within a
    // single fragment.
    EXPECT_EQ(static_cast<uint64_t>(six), 0x3456789ABCDEu);
    uint64_t eight = 0;
    BufferUtilities::GetUnsignedValue(ConstView(buffer), 1, 8, &eight);
    EXPECT_EQ(eight, 0x3456789ABCDEF011u);
    // The buffer has 9 bytes, so all four lengths are within range. They are refused because no
    // value of that width is supported.
    for (size_t length : {0, 5, 7, 9}) {
        uint64_t ignored = 0;
        EXPECT_NE(ThrownMessage([&] {
                      BufferUtilities::GetUnsignedValue(ConstView(buffer), 0, length, &ignored);
                  }).find("GetUnsignedValue cannot be called with length [" + std::to_string(length) + "]"),
                  std::string::npos);
    }
    uint32_t past = 0;
    // The width is valid this time, but 6 + 4 = 10 is past the 9 bytes.
    EXPECT_FALSE(ThrownMessage([&] { BufferUtilities::GetUnsignedValue(ConstView(buffer), 6, 4, &past); }).empty());
}

TEST_F(BufferUtilitiesTest, TextStreamsAndZeroFill) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    const Bytes raw = {'a', 0x00, 0xFF, 'b'};
    Buffer2 buffer = MakeFragmented(factory_, {Bytes(raw.begin(), raw.begin() + 2), Bytes(raw.begin() + 2, raw.end())});
    // The length is given because the text contains a zero byte. The literal is in two pieces
    // because "\xFFb" would be read as one longer hex escape.
    EXPECT_EQ(BufferUtilities::Buffer2ViewToString(ConstView(buffer)), std::string("a\0\xFF"
                                                                                   "b",
                                                                                   4));
    EXPECT_EQ(BufferUtilities::Buffer2ViewToString(ConstView(buffer, 1, 0)), "");
    std::ostringstream stream;
    // The hex flag would change numbers but must not touch the bytes, which are written raw.
    stream << std::hex;
    BufferUtilities::Buffer2ViewToStream(&stream, ConstView(buffer));
    BufferUtilities::BufferToStream(&stream, MakeBuffer(*factory_, raw));
    // Both calls append to the same stream, so the four bytes appear twice.
    EXPECT_EQ(stream.str(), std::string("a\0\xFF"
                                        "ba\0\xFF"
                                        "b",
                                        8));
    EXPECT_NE(ThrownMessage([&] {
                  BufferUtilities::BufferToStream(&stream, nullptr);
              }).find("Can not serialize a null buffer to a stream"),
              std::string::npos);

    CapturedWarnings warnings;
    Buffer2 target = MakeFragmented(factory_, {Bytes(4, 9), Bytes(6, 9)});
    // With two arguments the number is a length, so 0 leaves the ten nines as they were.
    BufferUtilities::ZeroFillBuffer2View(MutableView(target), 0);
    EXPECT_EQ(BufferUtilities::Buffer2ViewToString(ConstView(target)), std::string(10, 9));
    // With three arguments the offset comes first. 100 bytes from offset 2 are cut to the 8 that
    // exist, across the boundary at 4, and a warning is logged.
    BufferUtilities::ZeroFillBuffer2View(MutableView(target), 2, 100);
    EXPECT_EQ(BufferUtilities::Buffer2ViewToString(ConstView(target)), std::string("\x09\x09") + std::string(8, 0));
    EXPECT_TRUE(warnings.Contains("Attempting to slice [100] bytes at offset [2] but only have [8] available"));

    Buffer2 made = BufferUtilities::CreateBuffer2WithData(factory_, raw.data(), raw.size());
    EXPECT_EQ(made.GetNumberOfFragments(), 1u);
    EXPECT_EQ(made.GetFragment(0).capacity, 4u);
    EXPECT_EQ(BufferUtilities::Buffer2ViewToString(ConstView(made)), std::string("a\0\xFF"
                                                                                 "b",
                                                                                 4));
    // The two parts are copied into one buffer, and its capacity is rounded up from 5 to 8.
    const auto copied = BufferUtilities::CreateBufferWithData(factory_, SplitText("hello", 2));
    EXPECT_EQ(copied->GetCapacity(), 8u);
    EXPECT_EQ(BufferUtilities::BufferToString(copied), "hello");
}

TEST_F(BufferUtilitiesTest, BufferIteratorsReadAcrossSegments) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    const auto buffer = factory_->CreateBuffer(
        Buffers{MakeBuffer(*factory_, Iota(3)), MakeBuffer(*factory_, {}), MakeBuffer(*factory_, Iota(4, 3))});
    OwningBufferIterator owning(buffer);
    EXPECT_EQ(BufferUtilities::BufferIteratorToString(owning.iterator), BufferUtilities::BufferToString(buffer));
    uint8_t out[5] = {};
    // Offset 1, length 5: the copy takes bytes 1 to 5, stepping over the empty buffer after byte
    // 2.
    BufferUtilities::CopyBufferIterator(out, owning.iterator, 1, 5);
    EXPECT_EQ(Bytes(out, out + 5), Iota(5, 1));
    owning.iterator.Advance(3);
    // Four bytes are left after advancing by 3, which shows that the string conversion and the
    // copy before did not move the iterator.
    EXPECT_EQ(BufferUtilities::BufferIteratorToString(owning.iterator), std::string("\x03\x04\x05\x06", 4));
    // Skipping all four remaining bytes is allowed when nothing is to be copied after them.
    BufferUtilities::CopyBufferIterator(out, owning.iterator, 4, 0);
    EXPECT_NE(ThrownMessage([&] {
                  BufferUtilities::CopyBufferIterator(out, owning.iterator, 5, 0);
              }).find("The buffer iterator has [4] bytes left which is less than the offset [5] required"),
              std::string::npos);
    // The offset of 2 is taken off first, so the message speaks of 2 bytes left and not 4.
    EXPECT_NE(ThrownMessage([&] {
                  BufferUtilities::CopyBufferIterator(out, owning.iterator, 2, 3);
              }).find("The buffer iterator has [2] bytes left which is less than required [3]"),
              std::string::npos);

    CapturedWarnings warnings;
    // A buffer joined from no parts has no segment to point at. Reading it gives an empty string
    // and a warning, not an exception.
    OwningBufferIterator none(factory_->CreateBuffer(Buffers{}));
    EXPECT_EQ(BufferUtilities::BufferIteratorToString(none.iterator), "");
    EXPECT_TRUE(warnings.Contains("Attempting to access current segment when segment iterator is pointing to end"));
}

}  // namespace
}  // namespace test
}  // namespace memory
}  // namespace tavrin
