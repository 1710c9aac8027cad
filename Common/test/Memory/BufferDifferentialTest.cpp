// Every buffer kind must read the same bytes the same way: the same random bytes are split at every
// boundary into contiguous, fragmented, sliced and composite buffers (and combinations of them), and
// each integer getter is compared at every offset with an independent decoding through be64toh.

#include "Common/Memory/Buffer.h"
#include "Common/Memory/Buffer2IBufferAdapter.h"
#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/BufferUtilities.h"
#include "CommonTest/MemoryTestSupport.h"
#include "Memory/SlicedBuffer.h"

#include <gtest/gtest.h>

#include <endian.h>

#include <cstring>
#include <limits>
#include <random>

namespace tavrin {
namespace memory {
namespace test {
namespace {

// Long enough that an 8-byte read has 16 valid start offsets (0 to 15), so the cuts can fall
// before, inside and after it.
constexpr size_t kByteCount = 23;
// Random bytes placed on each side of the payload in the sliced kinds. A slice that applied its
// offset wrongly would pick up padding or shifted payload instead of the expected bytes.
constexpr size_t kPadding = 5;
constexpr uint32_t kSeed = 20240611;

using Buffers = std::vector<std::shared_ptr<const IBuffer>>;

// One row per getter under test. `width` sets both the range of valid offsets and how many bytes
// Decode consumes; `isSigned` only switches on the extra sign-bit check in CheckKind.
struct Getter {
    const char* name;
    size_t width;
    bool isSigned;
    std::function<uint64_t(const IBuffer&, size_t)> read;  // the value's bits, zero-extended
};

// Converting a negative value to uint64_t sign-extends it, so the mask cuts it back to the width
// of T: int8_t -1 becomes 0xFF rather than sixty-four set bits. The 64-bit case must skip the
// mask, because shifting a uint64_t by 64 is undefined.
template <typename T>
uint64_t Bits(T value) {
    constexpr size_t kBits = sizeof(T) * 8;
    const auto raw = static_cast<uint64_t>(value);
    return kBits >= 64 ? raw : raw & ((uint64_t{1} << kBits) - 1);
}

// GetUInt24 and GetUInt48 do not go through Bits, which masks by the size of the C++ type. Their
// results are widened unmasked, so a stray bit above the value's width shows up as a mismatch with
// Decode.
const std::vector<Getter>& Getters() {
    static const std::vector<Getter> getters = {
        {"GetInt8", 1, true, [](const IBuffer& b, size_t i) { return Bits(b.GetInt8(i)); }},
        {"GetInt16", 2, true, [](const IBuffer& b, size_t i) { return Bits(b.GetInt16(i)); }},
        {"GetInt32", 4, true, [](const IBuffer& b, size_t i) { return Bits(b.GetInt32(i)); }},
        {"GetInt64", 8, true, [](const IBuffer& b, size_t i) { return Bits(b.GetInt64(i)); }},
        {"GetUInt8", 1, false, [](const IBuffer& b, size_t i) { return Bits(b.GetUInt8(i)); }},
        {"GetUInt16", 2, false, [](const IBuffer& b, size_t i) { return Bits(b.GetUInt16(i)); }},
        {"GetUInt24", 3, false, [](const IBuffer& b, size_t i) { return uint64_t{b.GetUInt24(i)}; }},
        {"GetUInt32", 4, false, [](const IBuffer& b, size_t i) { return Bits(b.GetUInt32(i)); }},
        {"GetUInt48", 6, false, [](const IBuffer& b, size_t i) { return uint64_t{b.GetUInt48(i)}; }},
        {"GetUInt64", 8, false, [](const IBuffer& b, size_t i) { return Bits(b.GetUInt64(i)); }},
    };
    return getters;
}

// Independent decoding: the W bytes right-aligned in a zeroed 8-byte word read by the C library.
uint64_t Decode(const Bytes& bytes, size_t offset, size_t width) {
    uint8_t word[8] = {};
    // Right alignment leaves the unused high bytes zero, so be64toh yields the zero-extended
    // value. For width 3 the bytes 01 02 03 land in word[5] to word[7] and give 0x010203. The
    // caller must keep width at 8 or less and offset + width within the bytes.
    std::memcpy(word + 8 - width, bytes.data() + offset, width);
    uint64_t bigEndian;
    std::memcpy(&bigEndian, word, 8);
    return be64toh(bigEndian);
}

struct Kind {
    std::string name;
    std::shared_ptr<const IBuffer> buffer;
    std::shared_ptr<Buffer2> keepAlive;  // the fragments an adapter's source view refers to
};

// The generator is taken by pointer so that its state advances in the caller; successive calls
// therefore continue one reproducible sequence instead of repeating the same bytes.
Bytes RandomBytes(size_t count, std::mt19937* random) {
    Bytes bytes(count);
    for (auto& byte : bytes) {
        byte = static_cast<uint8_t>((*random)());
    }
    return bytes;
}

// Cuts must be ascending and no larger than the byte count; n cuts give n + 1 pieces. With 23
// bytes, {7, 11} gives pieces of 7, 4 and 12 bytes. A cut at 0, at the end, or equal to the
// previous one gives an empty piece, which is kept on purpose as a case of its own.
std::vector<Bytes> Split(const Bytes& bytes, const std::vector<size_t>& cuts) {
    std::vector<Bytes> pieces;
    size_t start = 0;
    for (size_t cut : cuts) {
        pieces.emplace_back(bytes.begin() + start, bytes.begin() + cut);
        start = cut;
    }
    pieces.emplace_back(bytes.begin() + start, bytes.end());
    return pieces;
}

// Every kind of buffer that holds `bytes`, split at the cuts.
std::vector<Kind> MakeKinds(const std::shared_ptr<const BufferFactory>& factory, const Bytes& bytes,
                            const std::vector<size_t>& cuts, std::mt19937* random) {
    const std::vector<Bytes> pieces = Split(bytes, cuts);
    const Bytes before = RandomBytes(kPadding, random);
    const Bytes after = RandomBytes(kPadding, random);
    std::vector<Kind> kinds;

    kinds.push_back({"contiguous", MakeBuffer(*factory, bytes, 3), nullptr});

    auto padded = MakeBuffer(*factory, Concatenate({before, bytes, after}));
    kinds.push_back({"sliced", SlicedBuffer::CreateSlicedBuffer(padded, kPadding, bytes.size()), nullptr});

    Buffers joined;
    Buffers slicedPieces;
    // Tracks where each piece begins inside `padded`, so it starts after the leading padding. For
    // cuts {7, 11} the slices are 5+7, 12+4 and 16+12, which are adjacent and together cover
    // exactly the payload.
    size_t position = kPadding;
    for (const Bytes& piece : pieces) {
        joined.push_back(MakeBuffer(*factory, piece));
        slicedPieces.push_back(padded->Slice(position, piece.size()));
        position += piece.size();
    }
    auto composite = factory->CreateBuffer(joined);
    kinds.push_back({"composite", composite, nullptr});
    kinds.push_back({"composite of slices", factory->CreateBuffer(slicedPieces), nullptr});

    // The padding buffers become the first and last components around the same piece buffers, so
    // the slice starts and ends exactly on component boundaries.
    Buffers paddedPieces{MakeBuffer(*factory, before)};
    paddedPieces.insert(paddedPieces.end(), joined.begin(), joined.end());
    paddedPieces.push_back(MakeBuffer(*factory, after));
    kinds.push_back(
        {"slice of composite", factory->CreateBuffer(paddedPieces)->Slice(kPadding, bytes.size()), nullptr});

    // A Buffer2 takes a limited number of fragments, so splits with more pieces than that leave
    // out the fragmented kinds.
    if (pieces.size() <= Buffer2::kMaxNumberOfFragments) {
        auto fragmented = std::make_shared<Buffer2>(MakeFragmented(factory, pieces, /*offset=*/2, /*spare=*/3));
        // This adapter is built from an lvalue whose fragments must outlive it, hence the shared
        // pointer stored in the same Kind. The adapters below are built from temporaries and carry
        // no such pointer.
        kinds.push_back({"fragmented", std::make_shared<Buffer2IBufferAdapter>(*fragmented), fragmented});
        Buffers adapters;
        for (const Bytes& piece : pieces) {
            adapters.push_back(std::make_shared<Buffer2IBufferAdapter>(MakeFragmented(factory, {piece})));
        }
        kinds.push_back({"composite of fragmented", factory->CreateBuffer(adapters), nullptr});
    }
    // The two extra fragments are the padding before and after the payload.
    if (pieces.size() + 2 <= Buffer2::kMaxNumberOfFragments) {
        std::vector<Bytes> withPadding{before};
        withPadding.insert(withPadding.end(), pieces.begin(), pieces.end());
        withPadding.push_back(after);
        auto fragmented = std::make_shared<Buffer2IBufferAdapter>(MakeFragmented(factory, withPadding));
        kinds.push_back({"slice of fragmented", fragmented->Slice(kPadding, bytes.size()), nullptr});
        kinds.push_back({"fragmented from converted composite",
                         std::make_shared<Buffer2IBufferAdapter>(composite->AsBuffer2(factory, false)), nullptr});
    }
    return kinds;
}

std::string Describe(const std::vector<size_t>& cuts) {
    std::string text = "cuts {";
    for (size_t cut : cuts) {
        text += std::to_string(cut) + " ";
    }
    return text + "}";
}

// Joins the chunks in the order Visit delivers them. Comparing the result checks content and order
// but not where the chunk boundaries lie.
Bytes Visited(const IBuffer& buffer) {
    Bytes visited;
    buffer.Visit([&](const uint8_t* data, size_t length) { visited.insert(visited.end(), data, data + length); });
    return visited;
}

void CheckKind(const Kind& kind, const Bytes& bytes, const std::string& where) {
    const IBuffer& buffer = *kind.buffer;
    const std::string context = where + " " + kind.name;
    // Fatal because the offsets below are derived from bytes.size(), not from the buffer. The
    // assertion leaves only this function, so the calling test goes on with the next kind.
    ASSERT_EQ(buffer.GetSize(), bytes.size()) << context;
    EXPECT_EQ(Visited(buffer), bytes) << context;
    Bytes segments;
    for (const auto& segment : buffer.GetSegments()) {
        segments.insert(segments.end(), segment.data, segment.data + segment.length);
    }
    EXPECT_EQ(segments, bytes) << context;

    for (const Getter& getter : Getters()) {
        // Adding the width on the left avoids an unsigned underflow. For 23 bytes and width 8 the
        // last offset tried is 15.
        for (size_t offset = 0; offset + getter.width <= bytes.size(); ++offset) {
            uint64_t expected = Decode(bytes, offset, getter.width);
            const uint64_t actual = getter.read(buffer, offset);
            if (actual != expected) {
                ADD_FAILURE() << context << " " << getter.name << "(" << offset << ") = " << actual << ", expected "
                              << expected;
            }
            // Takes the expected sign straight from the source byte, without Decode. For a 2-byte
            // value it compares bit 15 of the result with bit 7 of the first byte.
            if (getter.isSigned && getter.width < 8) {
                // The sign bit is the top bit of the first byte.
                EXPECT_EQ((actual >> (getter.width * 8 - 1)) & 1, static_cast<uint64_t>(bytes[offset] >> 7)) << context;
            }
        }
        // The first offset past the end, and offsets whose sum with the width would wrap, fail.
        const size_t top = std::numeric_limits<size_t>::max();
        // For 23 bytes and width 8 the first offset is 16, one past the last valid one. The second
        // is top - 3: adding 8 wraps round to 4, which a plain `offset + width <= size` test would
        // accept. For widths 1 and 2 the second offset equals top.
        for (size_t offset : {bytes.size() - getter.width + 1, top - (getter.width - 1) / 2, top}) {
            EXPECT_FALSE(ThrownMessage([&] { getter.read(buffer, offset); }).empty())
                << context << " " << getter.name << "(" << offset << ")";
        }
    }
}

TEST(BufferDifferentialTest, EveryKindReadsTheSameValuesAtEveryOffset) {
    auto factory = MakeFactory();
    std::mt19937 random(kSeed);
    const Bytes bytes = RandomBytes(kByteCount, &random);
    tavrin::test::CapturingLogSink quiet;  // the expected failures log at error level

    // Starts with one empty cut list, which yields a single unsplit piece.
    std::vector<std::vector<size_t>> splits{{}};
    for (size_t i = 0; i <= kByteCount; ++i) {
        // Includes 0 and kByteCount, so an empty first or last piece is covered too.
        splits.push_back({i});
        // Short middle pieces (empty included) make values span three buffers.
        for (size_t j = i; j <= std::min(kByteCount, i + 3); ++j) {
            // With cuts {7, 9}, a 4-byte read at offset 6 takes 1, 2 and 1 bytes from three
            // pieces. When j equals i the middle piece is empty and the read has to step over it.
            splits.push_back({i, j});
        }
    }
    for (const auto& cuts : splits) {
        for (const Kind& kind : MakeKinds(factory, bytes, cuts, &random)) {
            CheckKind(kind, bytes, Describe(cuts));
        }
    }
}

TEST(BufferDifferentialTest, SlicesOfEveryKindHoldTheSameBytes) {
    auto factory = MakeFactory();
    std::mt19937 random(kSeed + 1);
    const Bytes bytes = RandomBytes(kByteCount, &random);
    for (size_t cut : {size_t{0}, size_t{7}, size_t{12}}) {
        // Gives a middle piece of 4 bytes; a cut of 0 also makes the first piece empty.
        for (const Kind& kind : MakeKinds(factory, bytes, {cut, cut + 4}, &random)) {
            // The end offset is included, where only the empty slice fits.
            for (size_t offset = 0; offset <= bytes.size(); ++offset) {
                for (size_t length = 0; offset + length <= bytes.size(); length += 3) {
                    const auto slice = kind.buffer->Slice(offset, length);
                    const Bytes expected(bytes.begin() + offset, bytes.begin() + offset + length);
                    ASSERT_EQ(Visited(*slice), expected) << kind.name << " " << offset << "+" << length;
                    // Reads the last two bytes of the slice, where an end computed wrongly would
                    // matter; the guard keeps length - 2 from wrapping for the empty slice.
                    if (length >= 2) {
                        EXPECT_EQ(slice->GetUInt16(length - 2), Decode(expected, length - 2, 2)) << kind.name;
                    }
                }
            }
            Buffer2 converted = kind.buffer->AsBuffer2(factory, true);
            // Sized from the converted buffer, so a conversion that lost or added bytes also fails
            // the comparison below.
            Bytes read(converted.GetTotalSize());
            Buffer2ViewAccessor::ReadBytes(Buffer2View<const uint8_t*>(converted), read.data(), 0, read.size());
            EXPECT_EQ(read, bytes) << kind.name;
        }
    }
}

TEST(BufferDifferentialTest, ViewReadsAgreeWithGettersAcrossFragmentBoundaries) {
    auto factory = MakeFactory();
    std::mt19937 random(kSeed + 2);
    const Bytes bytes = RandomBytes(kByteCount, &random);
    for (size_t i = 0; i <= kByteCount; ++i) {
        // Covers each ordered pair of cuts, 300 splits into three fragments, with empty fragments
        // wherever cuts coincide or touch an end.
        for (size_t j = i; j <= kByteCount; ++j) {
            Buffer2 buffer = MakeFragmented(factory, Split(bytes, {i, j}), 1, 1);
            const Buffer2View<const uint8_t*> view(buffer);
            // Bounded by the widest read, so each width in the inner loop fits at each offset
            // tried.
            for (size_t offset = 0; offset + 8 <= kByteCount; ++offset) {
                uint8_t read[8];
                Buffer2ViewAccessor::ReadBytes(view, read, offset, 8);
                ASSERT_EQ(Bytes(read, read + 8), Bytes(bytes.begin() + offset, bytes.begin() + offset + 8))
                    << i << "," << j << " at " << offset;
                for (size_t width : {1, 2, 3, 4, 6, 8}) {
                    uint8_t stored[8] = {};
                    BufferUtilities::GetUnsignedValue(view, offset, width, stored);
                    uint64_t value = 0;
                    // Walks from the most significant stored byte down, with the decrement inside
                    // the test so that the unsigned index stops cleanly at 0. For bytes 01 02 03,
                    // `stored` holds 03 02 01 and `value` grows through 0x01 and 0x0102 to
                    // 0x010203, matching Decode.
                    for (size_t k = width; k-- > 0;) {
                        value = value << 8 | stored[k];  // least significant byte first
                    }
                    ASSERT_EQ(value, Decode(bytes, offset, width)) << i << "," << j << " at " << offset;
                }
            }
        }
    }
}

}  // namespace
}  // namespace test
}  // namespace memory
}  // namespace tavrin
