/*
 * Checks that buffers joined from several parts behave as one run of bytes, and that an adapter
 * presents a fragmented Buffer2 the same way. Small literal parts are joined through the factory,
 * then read, sliced, visited and converted, and the results are compared with bytes written out by
 * hand or with a second composite built another way. Helpers turn a buffer into text, a flat byte
 * list or address and length pairs; the last form and the pointer comparisons tell sharing from
 * copying. Later tests drop the owners to check what slices and composites keep alive.
 */
#include "Common/Memory/Buffer.h"
#include "Common/Memory/Buffer2IBufferAdapter.h"
#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/BufferFactory.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/MemoryTestSupport.h"
#include "Memory/CompositeBuffer.h"
#include "Memory/CompositeBufferUtilities.h"
#include "Memory/SlicedBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <sstream>
#include <thread>

namespace tavrin {
namespace memory {
namespace test {
namespace {

using Buffers = std::vector<std::shared_ptr<const IBuffer>>;

std::string Printed(const IBuffer& buffer) {
    std::ostringstream stream;
    stream << buffer;
    return stream.str();
}

// Appends the visited chunks in order, so two buffers with the same bytes compare equal however
// they are split. Tests that care about the split count the visits or use Segments instead.
Bytes Visited(const IBuffer& buffer) {
    Bytes bytes;
    buffer.Visit([&](const uint8_t* data, size_t length) { bytes.insert(bytes.end(), data, data + length); });
    return bytes;
}

// The joined buffer that a slice views, read from its printed form.
bool IsSliceOf(const std::shared_ptr<const IBuffer>& slice, const IBuffer& underlying, size_t offset, size_t length) {
    // The match is on text alone: another buffer that prints the same size and capacity as the
    // underlying one would match too. The parts a_ and b_ differ in size, which keeps them apart.
    std::ostringstream expected;
    expected << "SlicedBuffer[buffer=" << underlying << ", offset=" << offset << ", length=" << length << "]";
    return Printed(*slice) == expected.str();
}

class CompositeBufferTest : public ::testing::Test {
protected:
    // Must stay the first member: members are initialized in declaration order, and the three
    // buffers below are made from this factory.
    std::shared_ptr<const BufferFactory> factory_ = MakeFactory();
    // Joined, a_ and b_ give 00 01 FF FE 10, with the seam between index 2 and index 3. A 16-bit
    // read at index 2 therefore takes one byte from each.
    std::shared_ptr<const IBuffer> a_ = MakeBuffer(*factory_, {0x00, 0x01, 0xFF});
    std::shared_ptr<const IBuffer> b_ = MakeBuffer(*factory_, {0xFE, 0x10});
    std::shared_ptr<const IBuffer> e_ = MakeBuffer(*factory_, {});
};

TEST_F(CompositeBufferTest, GettersReadInsideAndAcrossJoinedBuffers) {
    auto composite = factory_->CreateBuffer(Buffers{a_, b_});
    EXPECT_EQ(composite->GetSize(), 5u);
    EXPECT_EQ(composite->GetUInt8(2), 0xFF);
    // Byte order is big-endian across the seam: FF from a_ and FE from b_ give 0xFFFE, which as a
    // signed 16-bit value is -2.
    EXPECT_EQ(composite->GetUInt16(2), 0xFFFE);
    EXPECT_EQ(composite->GetInt16(2), -2);
    EXPECT_EQ(composite->GetUInt32(1), 0x01FFFE10u);
    EXPECT_EQ(composite->GetUInt16(3), 0xFE10);
    // A two-byte read in five bytes may start at 3 at the latest, so index 4 throws and the
    // message names both numbers.
    EXPECT_NE(ThrownMessage([&] { composite->GetUInt16(4); })
                  .find("The index of a composite buffer get [4] cannot be greater than the buffer size minus the size "
                        "of the uint16_t [3]"),
              std::string::npos);
    // The index is so large that adding the eight bytes of the value wraps round to 4, which is
    // less than the size 5. A bounds check written as index plus width would let it through, so
    // the check must not depend on that sum.
    EXPECT_FALSE(ThrownMessage([&] { composite->GetUInt64(~size_t{0} - 3); }).empty());

    // A short composite never pads a value with zeros.
    auto single = factory_->CreateBuffer(Buffers{MakeBuffer(*factory_, {7})});
    EXPECT_FALSE(ThrownMessage([&] { single->GetUInt16(0); }).empty());
}

TEST_F(CompositeBufferTest, EmptyCompositeAndEmptyMembers) {
    auto none = factory_->CreateBuffer(Buffers{});
    EXPECT_EQ(none->GetSize(), 0u);
    EXPECT_FALSE(ThrownMessage([&] { none->GetUInt8(0); }).empty());
    // Offset 0 equals the size 0, so it is in range. With no member to view, the empty slice views
    // the composite itself.
    EXPECT_TRUE(IsSliceOf(none->Slice(0), *none, 0, 0));
    EXPECT_TRUE(Visited(*none).empty());
    EXPECT_TRUE(none->GetSegments().empty());
    EXPECT_EQ(none->GetDirectPointer(), DirectPointer::kNullDirectPointer);
    EXPECT_EQ(Printed(*none), "CompositeBuffer[buffers={}]");
    EXPECT_EQ(none->AsBuffer2(factory_, false).GetTotalSize(), 0u);

    auto withEmpty = factory_->CreateBuffer(Buffers{a_, e_, b_});
    // The empty e_ and b_ both start at offset 3. The lookup has to pass over e_, which has no
    // byte there, and take the first byte of b_.
    EXPECT_EQ(withEmpty->GetUInt8(3), 0xFE);
    EXPECT_EQ(Printed(*withEmpty),
              "CompositeBuffer[buffers={Buffer[size=3, capacity=3], Buffer[size=0, capacity=0], Buffer[size=2, "
              "capacity=2]}]");
    // Empty members are visited too, so a visitor must accept a length of 0: three parts give
    // three visits.
    int visits = 0;
    withEmpty->Visit([&](const uint8_t*, size_t) { ++visits; });
    EXPECT_EQ(visits, 3);
    // Offset 3 is also the end of a_. A slice of two bytes from there stays a slice of the
    // composite although both bytes come from b_, while an empty slice is placed at the end of a_.
    EXPECT_TRUE(IsSliceOf(withEmpty->Slice(3, 2), *withEmpty, 3, 2));
    EXPECT_TRUE(IsSliceOf(withEmpty->Slice(3, 0), *a_, 3, 0));

    // With the empty part in front, index 0 must already resolve to b_, for a single byte as well
    // as for a wider value.
    auto emptyFirst = factory_->CreateBuffer(Buffers{e_, b_});
    EXPECT_EQ(emptyFirst->GetUInt8(0), 0xFE);
    EXPECT_EQ(emptyFirst->GetUInt16(0), 0xFE10);
    EXPECT_TRUE(IsSliceOf(emptyFirst->Slice(0, 2), *emptyFirst, 0, 2));
}

TEST_F(CompositeBufferTest, SlicesViewOneJoinedBufferWhenTheyCan) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    // Set up before the slices, because the out-of-range ones below report through a warning,
    // whose text is looked up here, and not through an exception.
    CapturedWarnings warnings;
    auto composite = factory_->CreateBuffer(Buffers{a_, b_});
    // A range that covers one joined buffer exactly returns that same shared pointer, with no
    // slice object around it.
    EXPECT_EQ(composite->Slice(0, 3), a_);
    EXPECT_TRUE(IsSliceOf(composite->Slice(1, 2), *a_, 1, 2));
    // The range takes the last byte of a_ and the first of b_, so no single part can serve it and
    // the slice views the composite.
    EXPECT_TRUE(IsSliceOf(composite->Slice(2, 2), *composite, 2, 2));
    // Offset 4 is index 1 in b_, since a_ holds the first three bytes. Only one byte is left
    // before the end at 5, so the requested length 5 is cut to 1.
    EXPECT_TRUE(IsSliceOf(composite->Slice(4, 5), *b_, 1, 1));
    EXPECT_TRUE(warnings.Contains(
        "The sliced offset [4] plus sliced length [5] of a sliced buffer cannot be greater than the buffer size [5]"));
    // Starting exactly at the end is allowed and gives an empty slice at the end of b_. One
    // further, at 6, is out of range and gives the shared empty buffer with a warning.
    EXPECT_TRUE(IsSliceOf(composite->Slice(5), *b_, 2, 0));
    EXPECT_EQ(composite->Slice(6), Buffer::kEmptyBuffer);
    EXPECT_TRUE(
        warnings.Contains("The sliced offset [6] of a sliced buffer cannot be greater than the buffer size [5]"));
}

TEST_F(CompositeBufferTest, DirectPointersOnlyInsideOneBufferAndNeverToTheEnd) {
    auto composite = factory_->CreateBuffer(Buffers{a_, b_});
    EXPECT_EQ(composite->GetDirectPointer(0, 3)->GetPointer(), a_->GetDirectPointer()->GetPointer());
    // The range is the whole of b_ and contiguous, yet the null pointer is expected because it
    // reaches the end of the composite. The range below gets the null pointer because it crosses
    // the seam.
    EXPECT_EQ(composite->GetDirectPointer(3, 2), DirectPointer::kNullDirectPointer);
    EXPECT_EQ(composite->GetDirectPointer(2, 2), DirectPointer::kNullDirectPointer);
    EXPECT_EQ(composite->GetDirectPointer(), DirectPointer::kNullDirectPointer);
    // Here 4 plus 2 exceeds the size 5. Such a range throws, whereas a range that is valid but not
    // contiguous only yields the null pointer.
    EXPECT_NE(ThrownMessage([&] {
                  composite->GetDirectPointer(4, 2);
              }).find("The offset [4] plus length [2] of a direct pointer cannot be greater than the buffer size [5]"),
              std::string::npos);
}

TEST_F(CompositeBufferTest, AsBuffer2SharesFragmentsOrFlattens) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    CapturedWarnings warnings;
    Buffers five;
    // Five parts are one more than the limit of 4 named in the warning, so the conversion has to
    // flatten them. Each part holds i and i + 10, which makes a wrong order visible.
    for (uint8_t i = 0; i < 5; ++i) {
        five.push_back(MakeBuffer(*factory_, {i, static_cast<uint8_t>(i + 10)}));
    }
    auto composite = factory_->CreateBuffer(five);
    Buffer2 flattened = composite->AsBuffer2(factory_, false);
    EXPECT_EQ(flattened.GetNumberOfFragments(), 1u);
    EXPECT_EQ(Visited(Buffer2IBufferAdapter(flattened)), Visited(*composite));
    EXPECT_EQ(warnings.Count("Attempting to composite buffers with more than [4]"), 1u);
    // Passing true gives the same bytes without the warning: the count stays at 1 from the first
    // conversion.
    Buffer2 quiet = composite->AsBuffer2(factory_, true);
    EXPECT_EQ(Visited(Buffer2IBufferAdapter(quiet)), Visited(*composite));
    EXPECT_EQ(warnings.Count("Attempting to composite buffers with more than [4]"), 1u);

    auto two = factory_->CreateBuffer(Buffers{a_, b_});
    Buffer2 shared = two->AsBuffer2(factory_, false);
    ASSERT_EQ(shared.GetNumberOfFragments(), 2u);
    // Equal addresses show that the two fragments point into the memory of a_ and b_ and that no
    // bytes were copied.
    EXPECT_EQ(shared.GetFragment(0).GetBytes(), a_->GetDirectPointer()->GetPointer());
    EXPECT_EQ(shared.GetFragment(1).GetBytes(), b_->GetDirectPointer()->GetPointer());
}

// More joined buffers than the few kept without allocation, empty ones at both ends and between:
// every byte, every value across a boundary and every slice start is found in the right buffer.
TEST_F(CompositeBufferTest, ManyBuffersWithEmptyOnesLocateEveryByte) {
    const Buffers parts = {e_, a_, e_, e_, b_, MakeBuffer(*factory_, {0x42}), e_, a_, e_};
    const Bytes whole = {0x00, 0x01, 0xFF, 0xFE, 0x10, 0x42, 0x00, 0x01, 0xFF};
    auto composite = factory_->CreateBuffer(Buffers(parts));
    ASSERT_EQ(composite->GetSize(), whole.size());
    EXPECT_EQ(Visited(*composite), whole);
    for (size_t index = 0; index < whole.size(); ++index) {
        EXPECT_EQ(composite->GetUInt8(index), whole[index]) << index;
        // Keeps the two-byte read inside the nine bytes, so 7 is the last index tried. The shift
        // binds tighter than the bitwise or: at index 2 the expected value is 0xFF << 8 | 0xFE, or
        // 0xFFFE.
        if (index + 2 <= whole.size()) {
            EXPECT_EQ(composite->GetUInt16(index), whole[index] << 8 | whole[index + 1]) << index;
        }
        // Length 0 is included, so an empty slice is also taken at every start, among them the
        // offsets shared by several empty parts.
        for (size_t length = 0; index + length <= whole.size(); ++length) {
            EXPECT_EQ(Visited(*composite->Slice(index, length)),
                      Bytes(whole.begin() + static_cast<std::ptrdiff_t>(index),
                            whole.begin() + static_cast<std::ptrdiff_t>(index + length)))
                << index << "+" << length;
        }
    }
    EXPECT_FALSE(ThrownMessage([&] { composite->GetUInt8(whole.size()); }).empty());
}

// Calls the utility directly. It fills in zeros where the composite's own getters throw: a
// four-byte read at index 3 finds only FE 10 and returns them in the high-order positions.
TEST_F(CompositeBufferTest, ValueAcrossBoundaryOfAnyBuffer) {
    auto composite = factory_->CreateBuffer(Buffers{a_, b_});
    EXPECT_EQ(CompositeBufferUtilities::GetValueAcrossBoundary<uint32_t>(1, composite), 0x01FFFE10u);
    EXPECT_EQ(CompositeBufferUtilities::GetValueAcrossBoundary<int16_t>(2, composite), -2);
    // Bytes past the end stay zero in the low-order positions.
    EXPECT_EQ(CompositeBufferUtilities::GetValueAcrossBoundary<uint32_t>(3, composite), 0xFE100000u);
}

// The value of a read, or the fact that it threw.
template <typename Read>
std::string Outcome(Read read) {
    // Negative results become large unsigned numbers in the cast. That does no harm, because
    // outcomes are only compared with each other and both sides are converted alike.
    uint64_t value = 0;
    const std::string thrown = ThrownMessage([&] { value = static_cast<uint64_t>(read()); });
    return thrown.empty() ? std::to_string(value) : "thrown";
}

// Keeps the addresses as well as the lengths, so two results are equal only when they refer to the
// same memory, not merely to equal bytes.
std::vector<std::pair<const uint8_t*, size_t>> Segments(const IBuffer& buffer) {
    std::vector<std::pair<const uint8_t*, size_t>> segments;
    for (const auto& segment : buffer.GetSegments()) {
        segments.emplace_back(segment.data, segment.length);
    }
    return segments;
}

// A composite of two buffers held in the composite answers every operation as the composite over the
// list of the same two, at every index and for every range, across the seam and with empty parts.
TEST_F(CompositeBufferTest, TwoBuffersAnswerAsTheListOfTheTwo) {
    const struct {
        const char* name;
        std::shared_ptr<const IBuffer> first;
        std::shared_ptr<const IBuffer> second;
    } cases[] = {
        {"both filled", a_, b_},  {"reversed", b_, a_},   {"empty first", e_, b_},
        {"empty second", a_, e_}, {"both empty", e_, e_}, {"a slice after a header", b_, a_->Slice(1, 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto pair = factory_->CreateBuffer(c.first, c.second);
        const auto list = factory_->CreateBuffer(Buffers{c.first, c.second});
        const size_t size = list->GetSize();
        ASSERT_EQ(pair->GetSize(), size);
        EXPECT_EQ(Printed(*pair), Printed(*list));
        EXPECT_EQ(Visited(*pair), Visited(*list));
        EXPECT_EQ(Segments(*pair), Segments(*list));
        EXPECT_EQ(Visited(Buffer2IBufferAdapter(pair->AsBuffer2(factory_, true))), Visited(*list));
        EXPECT_EQ(pair->AsBuffer2(factory_, true).GetNumberOfFragments(),
                  list->AsBuffer2(factory_, true).GetNumberOfFragments());
        // Runs up to and including the size, so each getter is also tried where it must fail;
        // there both outcomes have to be "thrown".
        for (size_t index = 0; index <= size; ++index) {
            SCOPED_TRACE(index);
            EXPECT_EQ(Outcome([&] { return pair->GetUInt8(index); }), Outcome([&] { return list->GetUInt8(index); }));
            EXPECT_EQ(Outcome([&] { return pair->GetUInt16(index); }), Outcome([&] { return list->GetUInt16(index); }));
            EXPECT_EQ(Outcome([&] { return pair->GetInt32(index); }), Outcome([&] { return list->GetInt32(index); }));
            for (size_t length = 0; index + length <= size; ++length) {
                const auto pairSlice = pair->Slice(index, length);
                const auto listSlice = list->Slice(index, length);
                EXPECT_EQ(Visited(*pairSlice), Visited(*listSlice)) << "+" << length;
                EXPECT_EQ(Printed(*pairSlice), Printed(*listSlice)) << "+" << length;
                // Compares the raw addresses, so both forms must agree on which ranges have a
                // direct pointer and on where it points.
                EXPECT_EQ(pair->GetDirectPointer(index, length)->GetPointer(),
                          list->GetDirectPointer(index, length)->GetPointer())
                    << "+" << length;
            }
        }
    }
}

// The composite keeps its two parts: they may have no other owner.
TEST_F(CompositeBufferTest, TwoBuffersAreKeptByTheComposite) {
    std::shared_ptr<const IBuffer> composite;
    {
        auto header = MakeBuffer(*factory_, {0x7C, 0x85});
        auto body = MakeBuffer(*factory_, {0x01, 0x02, 0x03});
        // The slice is a temporary and body goes out of scope at the brace, so the composite must
        // hold the slice and the slice must hold body. It skips the first byte of body, leaving 02
        // 03.
        composite = factory_->CreateBuffer(header, body->Slice(1));
    }
    EXPECT_EQ(Visited(*composite), (Bytes{0x7C, 0x85, 0x02, 0x03}));
    EXPECT_EQ(composite->GetUInt32(0), 0x7C850203u);
    EXPECT_EQ(Visited(*composite->Slice(1, 2)), (Bytes{0x85, 0x02}));
}

TEST(Buffer2IBufferAdapterTest, PresentsFragmentsAsABuffer) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    auto factory = MakeFactory();
    CapturedWarnings warnings;
    // The bytes run from 0 to 14 over fragments of 10 and 5, so each byte equals its index. The
    // read at 9 crosses the seam and gives 0x090A.
    Buffer2 buffer = MakeFragmented(factory, {Iota(10), Iota(5, 10)}, /*offset=*/4);
    auto adapter = std::make_shared<const Buffer2IBufferAdapter>(buffer);
    EXPECT_EQ(adapter->GetUInt16(9), 0x090A);
    std::vector<size_t> lengths;
    adapter->Visit([&](const uint8_t*, size_t length) { lengths.push_back(length); });
    EXPECT_EQ(lengths, (std::vector<size_t>{10, 5}));
    EXPECT_EQ(adapter->GetSegments().size(), 2u);
    EXPECT_EQ(adapter->GetDirectPointer(), DirectPointer::kNullDirectPointer);
    const auto inFirst = adapter->GetDirectPointer(2, 8);
    EXPECT_EQ(inFirst->GetPointer(), buffer.GetFragment(0).GetBytes() + 2);
    EXPECT_EQ(inFirst->GetLength(), 8u);
    // Unlike a composite, the adapter does give a direct pointer to a range that ends at the total
    // size, here 10 + 5 = 15.
    EXPECT_EQ(adapter->GetDirectPointer(10, 5)->GetPointer(), buffer.GetFragment(1).GetBytes());

    // Offset 12 lies two bytes into the second fragment. The slice drops the first fragment and
    // moves the offset by 2 over the same data, without a copy.
    const auto tail = adapter->Slice(12);
    EXPECT_EQ(tail->GetSize(), 3u);
    Buffer2 tailBuffer = tail->AsBuffer2(factory, false);
    ASSERT_EQ(tailBuffer.GetNumberOfFragments(), 1u);
    EXPECT_EQ(tailBuffer.GetFragment(0).data, buffer.GetFragment(1).data);
    EXPECT_EQ(tailBuffer.GetFragment(0).offset, buffer.GetFragment(1).offset + 2);
    // Only 12 of the 15 bytes follow offset 3, so the length 100 is cut to 12 with a warning. A
    // read past the end throws instead.
    EXPECT_EQ(adapter->Slice(3, 100)->GetSize(), 12u);
    EXPECT_TRUE(warnings.Contains("Will truncate slice size to [12]"));
    EXPECT_FALSE(ThrownMessage([&] { adapter->GetUInt32(12); }).empty());

    // Values of odd widths across the seam: bytes 01 02 03 from index 2 give 65536 + 512 + 3 =
    // 66051, and the six bytes from index 5 end in 01 00, which is 256.
    auto values = std::make_shared<const Buffer2IBufferAdapter>(
        MakeFragmented(factory, {{0xFF, 0xFE, 0x01}, {0x02, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00}}));
    EXPECT_EQ(values->GetInt16(0), -2);
    EXPECT_EQ(static_cast<uint32_t>(values->GetUInt24(2)), 66051u);
    EXPECT_EQ(static_cast<uint64_t>(values->GetUInt48(5)), 256u);
}

TEST(Buffer2IBufferAdapterTest, EmptyAndLimitedToTheTotalSize) {
    auto factory = MakeFactory();
    // The braces matter: with parentheses around Buffer2() this line would declare a function.
    Buffer2IBufferAdapter empty{Buffer2()};
    EXPECT_EQ(empty.GetSize(), 0u);
    EXPECT_TRUE(Visited(empty).empty());
    EXPECT_TRUE(empty.GetSegments().empty());
    EXPECT_EQ(empty.GetDirectPointer()->GetLength(), 0u);
    EXPECT_EQ(Printed(empty), "Buffer2IBufferAdapter[buffer2=Buffer2[fragmentsSizes={}, capacity=0]]");

    // An end-of-buffer view after four fragments names no fragment; no fifth slot is read.
    Buffer2 four = MakeFragmented(factory, {Iota(1), Iota(1), Iota(1), Iota(1)});
    EXPECT_EQ(Buffer2IBufferAdapter::GetDirectPointer(Buffer2View<const uint8_t*>(four, 4, 0))->GetLength(), 0u);
}

// Slices of pooled adapters outlive their sources and are read and dropped on another thread; the
// blocks they give back there are taken again here by adapters that read their own bytes.
TEST(Buffer2IBufferAdapterTest, PooledSlicesOutliveTheirSourceAndAreReleasedOnAnotherThread) {
    auto factory = MakeFactory();
    constexpr size_t kSlices = 100;
    std::vector<std::shared_ptr<const IBuffer>> slices;
    for (size_t i = 0; i < kSlices; ++i) {
        const auto adapter = Buffer2IBufferAdapter::Create(
            MakeFragmented(factory, {Iota(10, static_cast<uint8_t>(i)), Iota(5, static_cast<uint8_t>(i + 10))}));
        // Takes the last two bytes of the first fragment and the first two of the second, with the
        // values i + 8 to i + 11. The adapter itself is gone at the end of each pass, so only the
        // slice keeps the bytes.
        slices.push_back(adapter->Slice(8, 4));
    }
    std::thread consumer([&slices] {
        for (size_t i = 0; i < slices.size(); ++i) {
            EXPECT_EQ(Visited(*slices[i]), Iota(4, static_cast<uint8_t>(i + 8))) << i;
        }
        // Drops the last references on this thread. Capturing the vector by reference works
        // because the main thread does not touch it before the join.
        slices.clear();
    });
    consumer.join();
    for (size_t i = 0; i < kSlices; ++i) {
        const auto adapter = Buffer2IBufferAdapter::Create(MakeFragmented(factory, {Iota(3, static_cast<uint8_t>(i))}));
        EXPECT_EQ(Visited(*adapter), Iota(3, static_cast<uint8_t>(i))) << i;
    }
}

#if defined(__SANITIZE_ADDRESS__)
// Buffers, adapters and composites live in pooled blocks: a use after the last reference is gone is
// still reported by AddressSanitizer.
TEST(PooledBufferDeathTest, UseAfterTheLastReferenceIsReported) {
    // In this style the child process runs the test binary afresh up to the death statement,
    // instead of going on from a plain fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto factory = MakeFactory();
    const auto part = MakeBuffer(*factory, {1, 2, 3});
    const struct {
        const char* name;
        std::function<std::shared_ptr<const IBuffer>()> make;
    } cases[] = {
        {"buffer",
         [&] {
             return MakeBuffer(*factory, {1, 2});
         }},
        {"adapter", [&] { return Buffer2IBufferAdapter::Create(MakeFragmented(factory, {Iota(4)})); }},
        {"adapter slice",
         [&] { return Buffer2IBufferAdapter::Create(MakeFragmented(factory, {Iota(4)}))->Slice(1, 2); }},
        {"composite of two", [&] { return factory->CreateBuffer(part, part); }},
        {"composite of a list",
         [&] {
             return factory->CreateBuffer(Buffers{part, part, part});
         }},
    };
    for (const auto& c : cases) {
        const auto use = [&c] {
            // The temporary shared pointer dies at the end of this statement, so the raw pointer
            // dangles on purpose and the GetSize call below is the use that must be reported.
            const IBuffer* released = c.make().get();
            std::printf("%zu\n", released->GetSize());
        };
        // Either report is accepted, for a poisoned block or for freed heap memory. The statement
        // runs in a child process, so the loop can go on to the next case.
        EXPECT_DEATH(use(), "AddressSanitizer: (use-after-poison|heap-use-after-free)") << c.name;
    }
}
#endif

}  // namespace
}  // namespace test
}  // namespace memory
}  // namespace tavrin
