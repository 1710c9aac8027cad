/*
 * Pins down how a contiguous buffer, its factory and the slices over it behave at their limits:
 * which ranges may be read or written, how a refusal shows, and which memory is shared. Tests take
 * buffers from a factory of their own and compare values, sizes or parts of the exception text.
 * Two ways of refusing run through the code: reads, writes, direct pointers and factory calls
 * throw, while Slice with a bad range logs a warning and returns a shorter or empty buffer.
 * Offsets near the top of size_t recur because a check that adds offset and length would wrap and
 * accept them.
 */
#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/IBuffer.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/MemoryTestSupport.h"
#include "Memory/BufferByteUtilities.h"
#include "Memory/SlicedBuffer.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>

namespace tavrin {
namespace memory {
namespace test {
namespace {

// Goes through the stream operator, so the expected strings in the tests also show which object a
// slice refers to and with what offset.
std::string BufferPrinted(const IBuffer& buffer) {
    std::ostringstream stream;
    stream << buffer;
    return stream.str();
}

TEST(BufferTest, GettersReadNetworkOrderAndNeverPastTheSize) {
    auto factory = MakeFactory();
    // The last argument is spare capacity beyond the data, so this buffer has size 12 and capacity
    // 16.
    auto buffer = MakeBuffer(*factory, {0x80, 0xFF, 0xFE, 0x12, 0x34, 0x56, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06}, 4);
    EXPECT_EQ(buffer->GetInt8(0), -128);
    EXPECT_EQ(buffer->GetUInt8(0), 128);
    // Bytes 1 and 2 are 0xFF 0xFE, which read high byte first give 0xFFFE, or -2 as a signed
    // value. Neither offset 1 nor the offset 3 below is aligned to the width read.
    EXPECT_EQ(buffer->GetInt16(1), -2);
    // 1193046 is 0x123456, and the 48-bit value below is 0x010203040506.
    EXPECT_EQ(static_cast<uint32_t>(buffer->GetUInt24(3)), 1193046u);
    EXPECT_EQ(static_cast<uint64_t>(buffer->GetUInt48(6)), 1108152157446u);
    auto ones = MakeBuffer(*factory, Bytes(8, 0xFF));
    EXPECT_EQ(ones->GetInt64(0), -1);
    EXPECT_EQ(ones->GetUInt64(0), ~uint64_t{0});

    auto two = MakeBuffer(*factory, {1, 2});
    EXPECT_EQ(two->GetUInt16(0), 0x0102);
    // Index 1 would need bytes 1 and 2 of a two-byte buffer. The bracketed limit is the size minus
    // the width: 2 - 2 = 0.
    EXPECT_NE(ThrownMessage([&] { two->GetUInt16(1); })
                  .find("The index of a buffer get [1] cannot be greater than the size of the buffer minus the size of "
                        "the uint16_t [0]"),
              std::string::npos);
    auto one = MakeBuffer(*factory, {1});
    // The limit is 1 - 2, and it has to be printed as -1 and not as a huge unsigned number.
    EXPECT_NE(ThrownMessage([&] { one->GetUInt16(0); }).find("uint16_t [-1]"), std::string::npos);
    // There is room for 8 bytes here but the size is 0, so reads are bounded by the size and not
    // by the capacity.
    auto empty = MakeBuffer(*factory, {}, 8);
    EXPECT_FALSE(ThrownMessage([&] { empty->GetUInt8(0); }).empty());
    // An offset near the top of the range must not wrap round the check.
    EXPECT_FALSE(ThrownMessage([&] { two->GetUInt32(std::numeric_limits<size_t>::max() - 1); }).empty());
}

TEST(BufferTest, SettersWriteBelowTheCapacityAndLeaveTheSize) {
    auto factory = MakeFactory();
    auto buffer = factory->CreateBuffer(0, 4096);
    // The last four bytes of the capacity are 4092 to 4095, so this is the highest offset that
    // fits a 32-bit write.
    buffer->SetUInt32(4092, 0xDEADBEEF);
    EXPECT_EQ(buffer->GetSize(), 0u);
    // The write above succeeded, yet the same offset can't be read while the size is still 0.
    EXPECT_FALSE(ThrownMessage([&] { buffer->GetUInt32(4092); }).empty());
    EXPECT_NE(ThrownMessage([&] { buffer->SetUInt32(4093, 1); })
                  .find("The index of a buffer set [4093] cannot be greater than the buffer capacity minus the size of "
                        "the uint32_t [4092]"),
              std::string::npos);
    // (max - 2) + 8 wraps to 5, far below the capacity, so the check must not rest on that sum.
    EXPECT_FALSE(ThrownMessage([&] { buffer->SetUInt64(std::numeric_limits<size_t>::max() - 2, 1); }).empty());
    // Growing the size makes the bytes written earlier readable. SetSize must leave the contents
    // as they are.
    buffer->SetSize(4096);
    EXPECT_EQ(buffer->GetUInt32(4092), 0xDEADBEEFu);
    EXPECT_NE(ThrownMessage([&] {
                  buffer->SetSize(4097);
              }).find("The size of a buffer [4097] cannot be greater than the capacity of the buffer [4096]"),
              std::string::npos);
    // The refused SetSize must leave the old size in place.
    EXPECT_EQ(buffer->GetSize(), 4096u);

    buffer->SetUInt24(0, 0xAB123456);  // cut to its low 24 bits
    buffer->SetInt16(3, -2);
    // Six bytes are written from the low 48 bits, so the leading 0x01 0x02 are dropped and 0x03 to
    // 0x08 remain.
    buffer->SetUInt48(5, 0x0102030405060708ull);
    // The three writes sit side by side at offsets 0, 3 and 5 and fill 3 + 2 + 6 = 11 bytes. A
    // write of the wrong width would damage its neighbour and show up here.
    const Bytes expected = {0x12, 0x34, 0x56, 0xFF, 0xFE, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(buffer->GetUInt8(i), expected[i]) << i;
    }
}

TEST(BufferTest, CopyAndAppendRespectTheCapacity) {
    auto factory = MakeFactory();
    // Size 4094 out of 4096 leaves room for exactly two more bytes, which the first append uses
    // up.
    auto buffer = factory->CreateBuffer(4094, 4096);
    const Bytes data = {1, 2, 3, 4, 5};
    buffer->AppendDataToBuffer(data.data(), 2);
    EXPECT_EQ(buffer->GetSize(), 4096u);
    EXPECT_EQ(buffer->GetUInt16(4094), 0x0102);
    // Shrinking the size gives the two bytes of room back for the failing append.
    buffer->SetSize(4094);
    // Five bytes don't fit behind 4094, and the limit in the message is 4096 - 5 = 4091.
    EXPECT_NE(ThrownMessage([&] { buffer->AppendDataToBuffer(data.data(), 5); })
                  .find("The index of a buffer set [4094] cannot be greater than the buffer capacity minus the length "
                        "requested [4091]"),
              std::string::npos);
    // A refused append must not advance the size, or the buffer would claim bytes that were not
    // written.
    EXPECT_EQ(buffer->GetSize(), 4094u);
    // Copying nothing to the offset just past the capacity is allowed.
    buffer->CopyDataToBuffer(4096, data.data(), 0);
    // max + 2 wraps to 1, so a sum check would let this write through.
    EXPECT_FALSE(
        ThrownMessage([&] { buffer->CopyDataToBuffer(std::numeric_limits<size_t>::max(), data.data(), 2); }).empty());
}

TEST(BufferTest, SlicesWarnAndCutAtTheEnd) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    auto factory = MakeFactory();
    CapturedWarnings warnings;
    auto buffer = MakeBuffer(*factory, {1, 2, 3});
    // An offset equal to the size is a valid empty slice and raises no warning, with or without a
    // length.
    EXPECT_EQ(buffer->Slice(3)->GetSize(), 0u);
    EXPECT_EQ(buffer->Slice(3, 0)->GetSize(), 0u);
    EXPECT_EQ(warnings.Count(), 0u);
    // One past that limit is a bad offset: it warns and returns the shared empty buffer, so
    // callers get an object and not an exception.
    EXPECT_EQ(buffer->Slice(4), Buffer::kEmptyBuffer);
    EXPECT_TRUE(warnings.Contains("The offset of a sliced buffer [4] cannot be greater than the buffer size [3]"));
    // 1 + 5 goes past size 3, so the length is cut to 3 - 1 = 2 while the offset stays.
    auto cut = buffer->Slice(1, 5);
    EXPECT_TRUE(warnings.Contains(
        "The offset [1] plus length [5] of a sliced buffer cannot be greater than the buffer size [3]"));
    EXPECT_EQ(BufferPrinted(*cut), "SlicedBuffer[buffer=Buffer[size=3, capacity=3], offset=1, length=2]");
    // With the offset itself out of range there is nothing to cut, so the result is the empty
    // buffer again.
    EXPECT_EQ(buffer->Slice(5, 1), Buffer::kEmptyBuffer);

    Buffer unowned;
    // A slice holds a shared reference to its buffer. An object on the stack has no owning
    // shared_ptr to take one from, hence std::bad_weak_ptr.
    EXPECT_THROW(unowned.Slice(0), std::bad_weak_ptr);
}

TEST(BufferTest, DirectPointersSegmentsVisitsAndConversion) {
    auto factory = MakeFactory();
    auto buffer = MakeBuffer(*factory, Iota(12), 4);
    EXPECT_EQ(BufferPrinted(*buffer), "Buffer[size=12, capacity=16]");
    const auto segments = buffer->GetSegments();
    // A contiguous buffer reports one segment covering its size of 12, not its capacity of 16.
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0].length, 12u);
    int visits = 0;
    buffer->Visit([&](const uint8_t* data, size_t length) {
        ++visits;
        EXPECT_EQ(length, 12u);
        EXPECT_EQ(data[11], 11);
    });
    EXPECT_EQ(visits, 1);
    // An empty visitor is not skipped silently: calling an empty std::function throws.
    EXPECT_THROW(buffer->Visit(IBuffer::Visitor()), std::bad_function_call);

    Buffer2 converted = buffer->AsBuffer2(factory, false);
    ASSERT_EQ(converted.GetNumberOfFragments(), 1u);
    // The conversion carries the spare room over as well, not just the 12 bytes in use.
    EXPECT_EQ(converted.GetFragment(0).capacity, 16u);
    EXPECT_EQ(converted.GetFragment(0).size, 12u);
    // This write comes after the conversion and is still seen through the fragment, so both share
    // one block of memory.
    buffer->SetUInt8(0, 0x77);
    EXPECT_EQ(converted.GetFragment(0).data.get()[0], 0x77);

    auto small = MakeBuffer(*factory, {1, 2, 3});
    // A zero-length request at the very end is valid but yields a null pointer, not an address one
    // past the data.
    auto empty = small->GetDirectPointer(3, 0);
    EXPECT_EQ(empty->GetLength(), 0u);
    EXPECT_EQ(empty->GetPointer(), nullptr);
    EXPECT_NE(ThrownMessage([&] {
                  small->GetDirectPointer(1, 3);
              }).find("The offset [1] plus length [3] of a direct pointer cannot be greater than the buffer size [3]"),
              std::string::npos);
    // 2 + max wraps to 1, which is within size 3, so this too has to be caught without the sum.
    EXPECT_FALSE(ThrownMessage([&] { small->GetDirectPointer(2, std::numeric_limits<size_t>::max()); }).empty());

    auto pointer = small->GetDirectPointer(1, 2);
    // Dropping the buffer must not free the bytes, because the direct pointer keeps them alive by
    // itself.
    small.reset();
    EXPECT_EQ(pointer->GetPointer()[0], 2);
    EXPECT_EQ(pointer->GetPointer()[1], 3);
}

TEST(BufferTest, EmptyBufferAndNullDirectPointer) {
    EXPECT_EQ(BufferPrinted(*Buffer::kEmptyBuffer), "Buffer[size=0, capacity=0]");
    EXPECT_EQ(Buffer::kEmptyBuffer->GetDirectPointer()->GetLength(), 0u);
    int visits = 0;
    // The empty buffer still calls the visitor once, with null and length 0, so visitors must cope
    // with that. An empty slice makes no call at all.
    Buffer::kEmptyBuffer->Visit([&](const uint8_t* data, size_t length) {
        ++visits;
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(length, 0u);
    });
    EXPECT_EQ(visits, 1);
    EXPECT_FALSE(DirectPointer::kNullDirectPointer->HasData());
    EXPECT_EQ(DirectPointer::kNullDirectPointer->GetPointer(), nullptr);

    // Null data is accepted as long as the length is 0. The offset of 7 is then ignored, and the
    // pointer stays null instead of becoming null plus 7.
    const DirectPointer nothing(nullptr, 7, 0);
    EXPECT_EQ(nothing.GetPointer(), nullptr);
    EXPECT_NE(ThrownMessage([] { DirectPointer(nullptr, 7, 1); }).find("Offset [7], Length [1]"), std::string::npos);
    EXPECT_NE(ThrownMessage([] { DirectPointer(nullptr, 7, 1); }).find("Direct pointer must have data. Pointer ["),
              std::string::npos);
}

// Sizes up to 4096 go up to the next power of two, such as 100 to 128. Beyond that they go up to
// the next multiple of 4096, so 8193 becomes 3 * 4096 = 12288 and not 16384. Zero stays zero, and
// 2147483648 is the largest size accepted.
TEST(BufferFactoryTest, CapacityRule) {
    const BufferFactory factory;
    const std::pair<size_t, uint32_t> cases[] = {
        {0, 0},
        {1, 1},
        {3, 4},
        {100, 128},
        {1500, 2048},
        {4095, 4096},
        {4096, 4096},
        {4097, 8192},
        {8193, 12288},
        {100000, 102400},
        {1048577, 1052672},
        {2147483647, 2147483648u},
        {2147483648u, 2147483648u},
    };
    for (const auto& [size, capacity] : cases) {
        EXPECT_EQ(factory.CalculateBufferCapacity(size), capacity) << size;
    }
    EXPECT_NE(ThrownMessage([&] {
                  factory.CalculateBufferCapacity(2147483649u);
              }).find("Buffer size [2147483649] should be less than or equal to [2147483648]"),
              std::string::npos);
    // Rounding this size up to a multiple of 4096 would wrap around, so the limit has to be
    // checked first.
    EXPECT_FALSE(ThrownMessage([&] { factory.CalculateBufferCapacity(std::numeric_limits<size_t>::max()); }).empty());
}

TEST(BufferFactoryTest, CreatesAndRefuses) {
    auto factory = MakeFactory();
    // With no capacity there is no fragment at all, rather than one fragment of length 0.
    Buffer2 empty = factory->CreateBuffer2(0, 0);
    EXPECT_EQ(empty.GetTotalSize(), 0u);
    EXPECT_EQ(empty.GetNumberOfFragments(), 0u);
    auto emptyBuffer = factory->CreateBuffer(0, 0);
    EXPECT_EQ(emptyBuffer->GetSize(), 0u);
    EXPECT_EQ(emptyBuffer->GetCapacity(), 0u);

    EXPECT_NE(ThrownMessage([&] {
                  factory->CreateBuffer2(10, 5);
              }).find("Capacity [5] should be greater or equal than size [10]"),
              std::string::npos);
    EXPECT_FALSE(ThrownMessage([&] { factory->CreateBuffer(10, 5); }).empty());
    // A capacity given explicitly is used as it is. The rounding rule would have turned 10 into
    // 16.
    Buffer2 exact = factory->CreateBuffer2(10, 10);
    ASSERT_EQ(exact.GetNumberOfFragments(), 1u);
    EXPECT_EQ(exact.GetFragment(0).size, 10u);
    EXPECT_EQ(exact.GetFragment(0).capacity, 10u);

    // The allocator refuses a block it cannot represent; nothing stays allocated (the leak checker
    // of the sanitizer build watches that).
    const std::string refused = ThrownMessage([&] { factory->CreateBuffer(10, std::numeric_limits<size_t>::max()); });
    // The message names the requested size of 10, not the huge capacity that made the allocation
    // fail. The text in the last brackets comes from what(), whose wording depends on the standard
    // library.
    EXPECT_NE(refused.find("Failed to allocate buffer with size [10] bytes. Exception message: [std::bad_alloc]"),
              std::string::npos);
    EXPECT_FALSE(ThrownMessage([&] { factory->CreateBuffer2(0, std::numeric_limits<size_t>::max()); }).empty());
}

TEST(SlicedBufferTest, ReadsThroughTheUnderlyingBuffer) {
    auto factory = MakeFactory();
    std::shared_ptr<const IBuffer> buffer = MakeBuffer(*factory, Iota(30));
    auto whole = SlicedBuffer::CreateSlicedBuffer(buffer, 0, 30);
    // Even a slice over the whole range is a new object and not the buffer handed in.
    EXPECT_NE(whole, buffer);
    EXPECT_EQ(SlicedBuffer::CreateSlicedBuffer(buffer, 30, 0)->GetSize(), 0u);
    // Unlike Slice on a buffer, creating a slice directly throws on a bad range and doesn't cut
    // it: 25 + 6 is 31, one more than 30.
    EXPECT_NE(ThrownMessage([&] {
                  SlicedBuffer::CreateSlicedBuffer(buffer, 25, 6);
              }).find("The sliced buffer offset [25] plus length [6] cannot be greater than the buffer size [30]"),
              std::string::npos);
    EXPECT_FALSE(ThrownMessage([&] { SlicedBuffer::CreateSlicedBuffer(buffer, 2, ~size_t{0}); }).empty());

    auto slice = SlicedBuffer::CreateSlicedBuffer(buffer, 10, 10);
    // Index 6 of the slice is byte 16 of the buffer, so the read returns bytes 16 to 19, or 0x10
    // to 0x13.
    EXPECT_EQ(slice->GetUInt32(6), 0x10111213u);
    // The buffer does have bytes 17 to 20, so it is the slice's own limit of 10 - 4 = 6 that must
    // refuse this.
    EXPECT_NE(ThrownMessage([&] { slice->GetUInt32(7); })
                  .find("The index of a sliced buffer get [7] cannot be greater than the buffer size minus the size "
                        "of the uint32_t[6]"),
              std::string::npos);
    // The slice is shorter than the value read, so the limit 2 - 3 is negative. Computed unsigned
    // it would be huge and let all three indexes through to bytes outside the slice.
    auto two = SlicedBuffer::CreateSlicedBuffer(buffer, 10, 2);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_FALSE(ThrownMessage([&] { two->GetUInt24(i); }).empty()) << i;
    }

    auto empty = SlicedBuffer::CreateSlicedBuffer(buffer, 30, 0);
    int visits = 0;
    empty->Visit([&](const uint8_t*, size_t) { ++visits; });
    EXPECT_EQ(visits, 0);
    EXPECT_TRUE(empty->GetSegments().empty());
    EXPECT_EQ(empty->GetDirectPointer()->GetLength(), 0u);
    EXPECT_FALSE(ThrownMessage([&] { empty->GetUInt8(0); }).empty());
}

TEST(SlicedBufferTest, SlicesReferToTheUnderlyingBuffer) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    auto factory = MakeFactory();
    CapturedWarnings warnings;
    std::shared_ptr<const IBuffer> buffer = MakeBuffer(*factory, Iota(100), 28);
    auto slice = SlicedBuffer::CreateSlicedBuffer(buffer, 10, 20);
    EXPECT_EQ(BufferPrinted(*slice), "SlicedBuffer[buffer=Buffer[size=100, capacity=128], offset=10, length=20]");
    // A slice of a slice refers straight to the first buffer with the offsets added, 10 + 5 = 15,
    // so repeated slicing doesn't build a chain.
    EXPECT_EQ(BufferPrinted(*slice->Slice(5, 5)),
              "SlicedBuffer[buffer=Buffer[size=100, capacity=128], offset=15, length=5]");
    // 15 + 10 goes past the slice's 20 bytes, so the length is cut to 5, although the buffer below
    // has more data.
    auto cut = slice->Slice(15, 10);
    EXPECT_EQ(BufferPrinted(*cut), "SlicedBuffer[buffer=Buffer[size=100, capacity=128], offset=25, length=5]");
    EXPECT_TRUE(
        warnings.Contains("The sliced offset [15] plus sliced length [10] of a sliced buffer cannot be greater than "
                          "the buffer size [20]"));
    EXPECT_EQ(slice->Slice(20)->GetSize(), 0u);
    // Slicing exactly at the end gives a real slice of length 0. One step further gives the shared
    // empty buffer and a warning.
    EXPECT_NE(slice->Slice(20), Buffer::kEmptyBuffer);
    EXPECT_EQ(slice->Slice(21), Buffer::kEmptyBuffer);
    EXPECT_TRUE(
        warnings.Contains("The sliced offset [21] of a sliced buffer cannot be greater than the buffer size [20]"));

    EXPECT_EQ(slice->GetDirectPointer(15, 5)->GetPointer(), buffer->GetDirectPointer()->GetPointer() + 25);
    EXPECT_FALSE(ThrownMessage([&] { slice->GetDirectPointer(15, 6); }).empty());
    Buffer2 converted = slice->AsBuffer2(factory, false);
    ASSERT_EQ(converted.GetNumberOfFragments(), 1u);
    // The fragment describes the slice by offset 10 and size 20.
    EXPECT_EQ(converted.GetFragment(0).offset, 10u);
    EXPECT_EQ(converted.GetFragment(0).size, 20u);
}

TEST(SlicedBufferTest, SegmentsAndVisitsOfASliceOverSeveralSegments) {
    auto factory = MakeFactory();
    std::shared_ptr<const IBuffer> composite = factory->CreateBuffer(std::vector<std::shared_ptr<const IBuffer>>{
        MakeBuffer(*factory, Iota(10)), MakeBuffer(*factory, Iota(10, 10)), MakeBuffer(*factory, Iota(10, 20))});
    // Bytes 15 to 24 cover the second half of the middle part and the first half of the last one.
    // The first part is outside the range and must not appear, not even as an empty segment.
    auto slice = SlicedBuffer::CreateSlicedBuffer(composite, 15, 10);
    const auto segments = slice->GetSegments();
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments[0].length, 5u);
    EXPECT_EQ(segments[0].data[0], 15);
    EXPECT_EQ(segments[1].length, 5u);
    EXPECT_EQ(segments[1].data[0], 20);
    std::vector<std::pair<uint8_t, size_t>> visited;
    slice->Visit([&](const uint8_t* data, size_t length) { visited.emplace_back(data[0], length); });
    EXPECT_EQ(visited, (std::vector<std::pair<uint8_t, size_t>>{{15, 5}, {20, 5}}));
    // Bytes 20 to 29 are exactly the last part, so a range starting on a boundary must not add an
    // empty piece from the part before.
    EXPECT_EQ(SlicedBuffer::CreateSlicedBuffer(composite, 20, 10)->GetSegments().size(), 1u);
}

TEST(BufferByteUtilitiesTest, RangeVisitorPassesOnlyTheRange) {
    const Bytes bytes = Iota(10);
    std::vector<std::pair<uint8_t, size_t>> seen;
    const IBuffer::Visitor collect = [&](const uint8_t* data, size_t length) { seen.emplace_back(data[0], length); };
    // The range is bytes 3 to 6 of the whole stream. The visitor has to remember how many bytes
    // earlier calls brought, since each call sees just its own chunk.
    auto range = BufferByteUtilities::CreateRangeBufferVisitor(3, 4, collect);
    // The chunks hold bytes 0-1, 2-4 and 5-9. The first is dropped, the second is trimmed to 3-4
    // and the third to 5-6.
    range(bytes.data(), 2);
    range(bytes.data() + 2, 3);
    range(bytes.data() + 5, 5);
    EXPECT_EQ(seen, (std::vector<std::pair<uint8_t, size_t>>{{3, 2}, {5, 2}}));
    seen.clear();
    auto nothing = BufferByteUtilities::CreateRangeBufferVisitor(0, 0, collect);
    nothing(bytes.data(), 10);
    EXPECT_TRUE(seen.empty());
}

TEST(DebugAssertThrottleTest, BurstOfBadSlicesLogsOncePerSite) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    auto factory = MakeFactory();
    auto buffer = MakeBuffer(*factory, {1, 2, 3});
    tavrin::test::CapturingLogSink sink;
    // The flag is shared by the whole process, so the old value is kept and put back before the
    // log is examined.
    const bool saved = system::TavrinDebugAssert::throttleLogging.exchange(true);
    for (int i = 0; i < 10; ++i) {
        // Throttling may hold back log lines but must not change results: 9 is past the end, and 1
        // + 9 is cut to 2 bytes.
        EXPECT_EQ(buffer->Slice(9, 1), Buffer::kEmptyBuffer);
        EXPECT_EQ(buffer->Slice(1, 9)->GetSize(), 2u);
    }
    system::TavrinDebugAssert::throttleLogging = saved;
    size_t offsetLines = 0;
    size_t rangeLines = 0;
    for (const auto& line : sink.Lines()) {
        offsetLines += line.message.find("The offset of a sliced buffer [9]") != std::string::npos;
        rangeLines += line.message.find("plus length [9]") != std::string::npos;
    }
    // The limit is at most one line per message, so a site that logs nothing passes as well.
    EXPECT_LE(offsetLines, 1u);
    EXPECT_LE(rangeLines, 1u);
}

}  // namespace
}  // namespace test
}  // namespace memory
}  // namespace tavrin
