/*
 * Exercises a buffer of up to four reference-counted fragments, the views that address a byte
 * range in it, and the accessor that reads and writes through those views. Slicing, joining and
 * moving pass on shares of blocks where they can, so the tests compare block pointers and use
 * counts as well as bytes. A view refers to its buffer without owning it, and some tests shrink
 * the buffer under a view to pin what can still be read. Most contents are ascending bytes, so a
 * wrong position shows up as a wrong value.
 */
#include "Common/Memory/Buffer2.h"
#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/BufferUtilities.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/MemoryTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>

namespace tavrin {
namespace memory {
namespace test {
namespace {

using ConstView = Buffer2View<const uint8_t*>;
using MutableView = Buffer2View<uint8_t*>;

std::string Printed(const Buffer2& buffer) {
    std::ostringstream stream;
    stream << buffer;
    return stream.str();
}

// Lists the slots in order, empty fragments included, so that {30, 0} is told apart from {30}.
std::vector<uint64_t> FragmentSizes(const Buffer2& buffer) {
    std::vector<uint64_t> sizes;
    for (size_t i = 0; i < buffer.GetNumberOfFragments(); ++i) {
        sizes.push_back(buffer.GetFragment(i).size);
    }
    return sizes;
}

// Offset 0 is the start of the view, not of the buffer. ReadBytes throws if the view cannot supply
// its full size, so a short result cannot pass unnoticed.
Bytes ReadAll(const ConstView& view) {
    Bytes bytes(view.GetSize());
    Buffer2ViewAccessor::ReadBytes(view, bytes.data(), 0, bytes.size());
    return bytes;
}

Bytes ReadAll(const IBuffer& buffer) {
    Bytes bytes;
    // Appending gives the right bytes whether Visit calls back once or for several pieces.
    buffer.Visit([&bytes](const uint8_t* data, size_t length) { bytes.insert(bytes.end(), data, data + length); });
    return bytes;
}

// A buffer whose fragments have the given sizes and capacities (each in its own block).
Buffer2 WithFragments(const std::shared_ptr<const BufferFactory>& factory,
                      const std::vector<std::pair<size_t, size_t>>& sizeAndCapacity) {
    // The count carries the number of slots already used from one call to the next and has to
    // start at 0 with an empty result. A fifth fragment would be refused and reported by the
    // EXPECT_TRUE.
    Buffer2 result;
    size_t count = 0;
    for (const auto& [size, capacity] : sizeAndCapacity) {
        EXPECT_TRUE(Buffer2::TryAddToCompositeWithMove(&result, &count, factory->CreateBuffer2(size, capacity)));
    }
    return result;
}

TEST(Buffer2Test, SetSizeShrinksFromTheEndAndGrowsIntoTheEarliestRoom) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    auto factory = MakeFactory();
    CapturedWarnings warnings;
    // Growth fills the earliest room first: two fragments of 50 with capacity 100 become {70, 50}
    // at 120 and {100, 70} at 170. At 201 the joint capacity of 200 is exceeded and nothing grows
    // at all. Shrinking cuts from the end, and a fragment cut to 0 keeps its slot.
    struct Case {
        const char* name;
        std::vector<std::pair<size_t, size_t>> fragments;
        size_t newSize;
        std::vector<uint64_t> expectedSizes;
        size_t expectedTotal;
        // Null means that no warning is looked for, not that its absence is checked.
        const char* warning;
    } cases[] = {
        {"grow one to capacity", {{10, 16}}, 16, {16}, 16, nullptr},
        {"grow one past capacity", {{10, 16}}, 17, {10}, 10, "Attempting to resize buffer with capacity [16] to [17]"},
        {"shrink one", {{10, 16}}, 4, {4}, 4, nullptr},
        {"cut the second", {{100, 100}, {50, 50}}, 120, {100, 20}, 120, nullptr},
        {"empty the second, cut the first", {{100, 100}, {50, 50}}, 30, {30, 0}, 30, nullptr},
        {"grow the first only", {{50, 100}, {50, 100}}, 120, {70, 50}, 120, nullptr},
        {"grow both", {{50, 100}, {50, 100}}, 170, {100, 70}, 170, nullptr},
        {"grow past both",
         {{50, 100}, {50, 100}},
         201,
         {50, 50},
         100,
         "Attempting to resize buffer with capacity [200] to [201]"},
    };
    for (const auto& c : cases) {
        Buffer2 buffer = WithFragments(factory, c.fragments);
        buffer.SetSize(c.newSize);
        // Sizes and total are compared separately, so a total that no longer matches its fragments
        // is noticed.
        EXPECT_EQ(FragmentSizes(buffer), c.expectedSizes) << c.name;
        EXPECT_EQ(buffer.GetTotalSize(), c.expectedTotal) << c.name;
        if (c.warning != nullptr) {
            // The captured warnings pile up over the rows. The two expected texts name different
            // capacities, so one row cannot satisfy the other's check.
            EXPECT_TRUE(warnings.Contains(c.warning)) << c.name;
        }
    }
}

TEST(Buffer2Test, GrowingShowsZerosNeverOldHeapBytes) {
    auto factory = MakeFactory();
    // Fill and free many blocks first so that the allocator has dirty memory to hand back.
    for (int i = 0; i < 64; ++i) {
        Buffer2 dirty = factory->CreateBuffer2(2048, 2048);
        // A non-zero pattern makes stale bytes recognisable if one of these blocks is handed out
        // again.
        std::fill_n(dirty.GetFragment(0).data.get(), 2048, 0xA5);
    }
    // With size 0 the whole block lies behind the size, so growing to 2048 exposes each of its
    // bytes.
    Buffer2 buffer = factory->CreateBuffer2(0, 2048);
    buffer.SetSize(2048);
    EXPECT_EQ(ReadAll(ConstView(buffer)), Bytes(2048, 0));

    // The contiguous buffer has to keep the same promise.
    auto contiguous = factory->CreateBuffer(0, 4096);
    contiguous->SetSize(4096);
    // Reads eight bytes at a time, the last read starting at 4088. ASSERT stops at the first bad
    // word instead of reporting hundreds.
    for (size_t i = 0; i < 4096; i += 8) {
        ASSERT_EQ(contiguous->GetUInt64(i), 0u) << i;
    }
}

// Allocations whose bytes the caller overwrites are not zeroed below the size; what lies behind the
// written bytes must still read as zeros once a buffer grows into it, on every path that uses them.
TEST(Buffer2Test, GrowingPastWrittenBytesShowsZerosOnEveryAllocationPath) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    auto factory = MakeFactory();
    // Seven bytes leave a tail in a block that is rounded up or given a larger capacity, and that
    // tail is what the test looks at.
    const Bytes payload = {1, 2, 3, 4, 5, 6, 7};
    const Bytes half(payload.begin(), payload.begin() + 3);
    const Bytes rest(payload.begin() + 3, payload.end());
    const struct {
        const char* name;
        // Makes a buffer holding payload and returns its bytes after growing it to its block's capacity.
        std::function<Bytes()> grow;
    } cases[] = {
        {"Buffer2 for overwrite",
         [&] {
             // The size covers just the bytes about to be written; the remaining 57 of the 64 are
             // not the caller's to fill and must come out as zeros.
             Buffer2 buffer = factory->CreateBuffer2ForOverwrite(payload.size(), 64);
             Buffer2ViewAccessor::WriteBytes(MutableView(buffer), 0, payload.data(), payload.size());
             buffer.SetSize(64);
             return ReadAll(ConstView(buffer));
         }},
        {"Buffer for overwrite",
         [&] {
             auto buffer = factory->CreateBufferForOverwrite(payload.size(), 64);
             buffer->CopyDataToBuffer(0, payload.data(), payload.size());
             buffer->SetSize(64);
             return ReadAll(*buffer);
         }},
        {"Buffer2 with data",
         [&] {
             Buffer2 buffer = BufferUtilities::CreateBuffer2WithData(factory, payload.data(), payload.size());
             buffer.SetSize(buffer.GetAvailableCapacity());
             return ReadAll(ConstView(buffer));
         }},
        {"Buffer with text",
         [&] {
             auto buffer = BufferUtilities::CreateBufferWithData(factory, std::string(payload.begin(), payload.end()));
             buffer->SetSize(buffer->GetCapacity());
             return ReadAll(*buffer);
         }},
        {"Buffer copied from a buffer",
         [&] {
             auto buffer = BufferUtilities::CreateBufferWithData(factory, MakeBuffer(*factory, payload));
             buffer->SetSize(buffer->GetCapacity());
             return ReadAll(*buffer);
         }},
        {"contiguous copy of a view",
         [&] {
             // Two fragments are needed here: a view inside one fragment would be answered with a
             // share of its block and no new allocation.
             const Buffer2 source = factory->CreateBuffer2(MakeFragment(*factory, half), MakeFragment(*factory, rest));
             Buffer2 buffer = Buffer2ViewAccessor::EnsureContiguous(factory, ConstView(source));
             buffer.SetSize(buffer.GetAvailableCapacity());
             return ReadAll(ConstView(buffer));
         }},
        {"flattened join",
         [&] {
             // Five fragments exceed the four slots, so the join has to copy them into one new
             // block.
             Buffer2 buffer = factory->CreateBuffer2(MakeFragment(*factory, {1}), MakeFragment(*factory, {2}),
                                                     MakeFragment(*factory, {3}), MakeFragment(*factory, {4}),
                                                     MakeFragment(*factory, {5, 6, 7}));
             EXPECT_EQ(buffer.GetNumberOfFragments(), 1u);
             buffer.SetSize(buffer.GetAvailableCapacity());
             return ReadAll(ConstView(buffer));
         }},
    };
    for (const auto& c : cases) {
        // Dirty memory of the sizes about to be allocated, freed just before.
        for (size_t size : {8, 16, 64}) {
            // The block is freed at the end of each pass, so the allocation in the row has a
            // chance of getting the dirty memory back.
            Buffer2 dirty = factory->CreateBuffer2(size, size);
            std::fill_n(dirty.GetFragment(0).data.get(), size, 0xA5);
        }
        const Bytes grown = c.grow();
        // Without a tail the zero check below would compare two empty ranges and prove nothing.
        ASSERT_GT(grown.size(), payload.size()) << c.name;
        EXPECT_EQ(Bytes(grown.begin(), grown.begin() + payload.size()), payload) << c.name;
        EXPECT_EQ(Bytes(grown.begin() + payload.size(), grown.end()), Bytes(grown.size() - payload.size(), 0))
            << c.name;
    }
}

TEST(Buffer2Test, InsertFragmentGuardsSlotsAndRanges) {
    auto factory = MakeFactory();
    // Size 4 in a capacity of 8, so each range below can be judged against a block of 8 bytes.
    Buffer2 buffer = factory->CreateBuffer2(4, 8);
    Buffer2 other = factory->CreateBuffer2(4, 8);
    BufferFragment fragment = other.GetFragment(0);
    // Slots are numbered 0 to 3, so index 4 is the first one out of range. The fragment is passed
    // as a copy, which leaves the original for the later attempts.
    EXPECT_NE(ThrownMessage([&] {
                  buffer.InsertFragment(4, BufferFragment(fragment));
              }).find("Maximum number of buffer fragments supported is [4]"),
              std::string::npos);
    // A range outside its block would let every reader run past the block.
    EXPECT_FALSE(ThrownMessage([&] { buffer.InsertFragment(1, BufferFragment(fragment.data, 8, 6, 4)); }).empty());
    // The arguments are block, capacity, size and offset. Size 1 at offset 2^64-1 wraps to a sum
    // of 0, so a check that simply adds the two would let it through.
    EXPECT_FALSE(
        ThrownMessage([&] { buffer.InsertFragment(1, BufferFragment(fragment.data, 8, 1, ~uint64_t{0})); }).empty());
    // Filling slot 0 again or leaving a gap would break the sum of sizes.
    EXPECT_FALSE(ThrownMessage([&] { buffer.InsertFragment(0, BufferFragment(fragment)); }).empty());
    // Slot 1 is still free, so filling slot 2 would leave a gap.
    EXPECT_FALSE(ThrownMessage([&] { buffer.InsertFragment(2, BufferFragment(fragment)); }).empty());
    // The refused attempts must not have added to the total.
    EXPECT_EQ(buffer.GetTotalSize(), 4u);
    // Slot 1 is the next free one, and the total becomes 4 + 4.
    buffer.InsertFragment(1, BufferFragment(fragment));
    EXPECT_EQ(buffer.GetTotalSize(), 8u);
    EXPECT_EQ(buffer.GetNumberOfFragments(), 2u);
}

TEST(Buffer2Test, MovesShallowCopiesAndPrints) {
    auto factory = MakeFactory();
    Buffer2 buffer = factory->CreateBuffer2(1500, 2048);
    EXPECT_EQ(Printed(buffer), "Buffer2[fragmentsSizes={1500}, capacity=2048]");
    // The copy shares the block but has its own record of the sizes, so the bytes exist once.
    Buffer2 copy = buffer.CreateShallowCopy();
    EXPECT_EQ(copy.GetFragment(0).data, buffer.GetFragment(0).data);
    EXPECT_EQ(copy.GetTotalSize(), 1500u);
    Buffer2 moved(std::move(buffer));
    // The source of a move is defined to be empty, with its capacity gone too, and can still be
    // printed and queried.
    EXPECT_EQ(Printed(buffer), "Buffer2[fragmentsSizes={}, capacity=0]");  // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(buffer.GetTotalSize(), 0u);
    EXPECT_EQ(Printed(moved), "Buffer2[fragmentsSizes={1500}, capacity=2048]");
    Buffer2 fragmented = MakeFragmented(factory, {Iota(3), Iota(2)});
    // These fragments are made with no spare room, so the capacity equals the sum of the sizes, 3
    // + 2.
    EXPECT_EQ(Printed(fragmented), "Buffer2[fragmentsSizes={3, 2}, capacity=5]");
    EXPECT_EQ(Printed(Buffer2()), "Buffer2[fragmentsSizes={}, capacity=0]");
}

// A buffer made of one fragment takes the fragment as it is, refuses a range outside its block, and
// keeps no slot for a fragment that has no block to hold bytes of.
TEST(Buffer2Test, BufferOfOneFragmentTakesItsRangeOrRefusesIt) {
    auto factory = MakeFactory();
    // The temporary buffer is gone after this statement, which leaves the block to this variable
    // and to the fragments in the table.
    const std::shared_ptr<uint8_t> block = factory->CreateBuffer2(16, 16).GetFragment(0).data;
    // Size 0 at offset 16 is the end of the block and still fits, while offset 17 does not, even
    // with no bytes. Size 10 at offset 8 would end at 18, past the 16.
    const struct {
        const char* name;
        BufferFragment fragment;
        bool refused;
        uint64_t size;
    } cases[] = {
        {"whole block", BufferFragment(block, 16, 16, 0), false, 16},
        {"range inside", BufferFragment(block, 16, 5, 3), false, 5},
        {"empty range", BufferFragment(block, 16, 0, 16), false, 0},
        {"block without capacity", BufferFragment(block, 0, 0, 0), false, 0},
        {"no block", BufferFragment(), false, 0},
        {"size past the block", BufferFragment(block, 16, 10, 8), true, 0},
        {"offset past the block", BufferFragment(block, 16, 0, 17), true, 0},
        {"range without a block", BufferFragment(nullptr, 16, 4, 0), true, 0},
    };
    for (const auto& c : cases) {
        BufferFragment fragment = c.fragment;
        // The constructor empties the fragment it takes, so this copy remembers what was passed
        // in.
        const BufferFragment given = fragment;
        // Counted after both local copies exist. A true move then leaves the number unchanged,
        // while an extra copy of the share would raise it.
        const long shares = block.use_count();
        if (c.refused) {
            EXPECT_NE(ThrownMessage([&] { Buffer2 refused(std::move(fragment)); }).find("does not fit its capacity"),
                      std::string::npos)
                << c.name;
            continue;
        }
        Buffer2 buffer(std::move(fragment));
        // NOLINTNEXTLINE(bugprone-use-after-move)
        EXPECT_TRUE(fragment.data == nullptr && fragment.capacity == 0 && fragment.size == 0 && fragment.offset == 0)
            << c.name;
        EXPECT_EQ(buffer.GetTotalSize(), c.size) << c.name;
        const BufferFragment& slot = buffer.GetFragment(0);
        // The rows split on whether the fragment has a usable block: one in use takes slot 0 even
        // when its range is empty, one that is not takes none.
        if (given.IsInUse()) {
            EXPECT_EQ(buffer.GetNumberOfFragments(), 1u) << c.name;
            EXPECT_EQ(slot.data, block) << c.name;
            EXPECT_EQ(slot.capacity, given.capacity) << c.name;
            EXPECT_EQ(slot.size, given.size) << c.name;
            EXPECT_EQ(slot.offset, given.offset) << c.name;
            // The fragment's share moved into the buffer.
            EXPECT_EQ(block.use_count(), shares) << c.name;
        } else {
            // A fragment with a block but no capacity and one with no block both end up here. The
            // first also has to give its share back, which the count below checks.
            EXPECT_EQ(buffer.GetNumberOfFragments(), 0u) << c.name;
            EXPECT_TRUE(slot.data == nullptr && slot.capacity == 0 && slot.size == 0 && slot.offset == 0) << c.name;
            // The fragment's share of a block it held no byte of was let go.
            EXPECT_EQ(block.use_count(), shares - (given.data != nullptr ? 1 : 0)) << c.name;
        }
        // The slots after the first must be blank in either case.
        for (size_t index = 1; index < Buffer2::kMaxNumberOfFragments; ++index) {
            const BufferFragment& rest = buffer.GetFragment(index);
            EXPECT_TRUE(rest.data == nullptr && rest.capacity == 0 && rest.size == 0 && rest.offset == 0) << c.name;
        }
    }
}

// Every count of fragments moved into a new buffer: it holds the source's slots, their shares moved
// with them, and the source is left empty.
TEST(Buffer2Test, MoveConstructionTakesEverySlotInUse) {
    auto factory = MakeFactory();
    for (size_t from = 0; from <= Buffer2::kMaxNumberOfFragments; ++from) {
        SCOPED_TRACE(testing::Message() << from << " fragments");
        std::vector<std::pair<size_t, size_t>> layout;
        for (size_t index = 0; index < from; ++index) {
            // Each slot gets its own size and capacity, 10/16, 11/17 and so on, so fragments moved
            // into the wrong order would be noticed.
            layout.emplace_back(10 + index, 16 + index);
        }
        Buffer2 source = WithFragments(factory, layout);
        // Weak pointers add no share, so a use count of 1 later means that the new buffer is the
        // block's sole owner.
        std::vector<std::weak_ptr<uint8_t>> blocks;
        for (size_t index = 0; index < from; ++index) {
            blocks.push_back(source.GetFragment(index).data);
        }
        // Read before the move, which sets the source's total to 0.
        const uint64_t total = source.GetTotalSize();
        const Buffer2 moved(std::move(source));
        EXPECT_EQ(moved.GetNumberOfFragments(), from);
        EXPECT_EQ(moved.GetTotalSize(), total);
        for (size_t index = 0; index < Buffer2::kMaxNumberOfFragments; ++index) {
            const BufferFragment& slot = moved.GetFragment(index);
            if (index < from) {
                // The share that lock() creates ends with this statement, so it does not disturb
                // the count on the next line.
                EXPECT_EQ(slot.data, blocks[index].lock());
                EXPECT_EQ(blocks[index].use_count(), 1);
                EXPECT_EQ(slot.size, 10 + index);
                EXPECT_EQ(slot.capacity, 16 + index);
            } else {
                EXPECT_TRUE(slot.data == nullptr && slot.capacity == 0 && slot.size == 0 && slot.offset == 0);
            }
            // NOLINTNEXTLINE(bugprone-use-after-move)
            const BufferFragment& left = source.GetFragment(index);
            EXPECT_TRUE(left.data == nullptr && left.capacity == 0 && left.size == 0 && left.offset == 0);
        }
        EXPECT_EQ(source.GetTotalSize(), 0u);  // NOLINT(bugprone-use-after-move)
    }
}

// Every count of fragments moved onto every count: the target holds the source's slots and no more,
// lets its old blocks go, and the source is left empty.
TEST(Buffer2Test, MoveAssignmentTakesTheSlotsInUseAndEmptiesTheRest) {
    auto factory = MakeFactory();
    // Counts 0 to 4 on both sides give 25 pairs, among them more fragments onto fewer, fewer onto
    // more, and empty on either side.
    for (size_t from = 0; from <= Buffer2::kMaxNumberOfFragments; ++from) {
        for (size_t to = 0; to <= Buffer2::kMaxNumberOfFragments; ++to) {
            SCOPED_TRACE(testing::Message() << from << " fragments onto " << to);
            std::vector<std::pair<size_t, size_t>> source;
            std::vector<std::pair<size_t, size_t>> target;
            for (size_t index = 0; index < from; ++index) {
                source.emplace_back(10 + index, 16 + index);
            }
            for (size_t index = 0; index < to; ++index) {
                // Target sizes start at 100 and source sizes at 10, so a slot left over from the
                // target cannot pass for one of the source's.
                target.emplace_back(100 + index, 128);
            }
            Buffer2 moved = WithFragments(factory, source);
            Buffer2 assigned = WithFragments(factory, target);
            // Held weakly, so that this list does not itself keep the old blocks alive.
            std::vector<std::weak_ptr<uint8_t>> oldBlocks;
            for (size_t index = 0; index < to; ++index) {
                oldBlocks.push_back(assigned.GetFragment(index).data);
            }
            // Raw pointers are enough here: they are compared for identity and never read through.
            std::vector<const uint8_t*> sourceBlocks;
            std::vector<uint64_t> sourceCapacities;
            for (size_t index = 0; index < from; ++index) {
                sourceBlocks.push_back(moved.GetFragment(index).data.get());
                sourceCapacities.push_back(moved.GetFragment(index).capacity);
            }
            const uint64_t total = moved.GetTotalSize();
            // The target may hold more fragments than it receives. Its surplus slots have to be
            // cleared, or the sizes would no longer add up to the total.
            assigned = std::move(moved);
            EXPECT_EQ(assigned.GetNumberOfFragments(), from);
            EXPECT_EQ(assigned.GetTotalSize(), total);
            for (size_t index = 0; index < Buffer2::kMaxNumberOfFragments; ++index) {
                const BufferFragment& slot = assigned.GetFragment(index);
                if (index < from) {
                    EXPECT_EQ(slot.data.get(), sourceBlocks[index]);
                    EXPECT_EQ(slot.size, 10 + index);
                    EXPECT_EQ(slot.capacity, sourceCapacities[index]);
                } else {
                    EXPECT_TRUE(slot.data == nullptr && slot.capacity == 0 && slot.size == 0 && slot.offset == 0);
                }
                // NOLINTNEXTLINE(bugprone-use-after-move)
                const BufferFragment& left = moved.GetFragment(index);
                EXPECT_TRUE(left.data == nullptr && left.capacity == 0 && left.size == 0 && left.offset == 0);
            }
            EXPECT_EQ(moved.GetTotalSize(), 0u);  // NOLINT(bugprone-use-after-move)
            // An expired pointer proves that the assignment let go of the target's former blocks
            // at once, not when the target is destroyed.
            for (const auto& block : oldBlocks) {
                EXPECT_TRUE(block.expired());
            }
        }
    }
    Buffer2 self = WithFragments(factory, {{5, 8}, {6, 8}});
    Buffer2& alias = self;
    // Moving a buffer onto itself must keep both fragments. Emptying the source after taking its
    // slots would wipe the only copy.
    self = std::move(alias);
    EXPECT_EQ(FragmentSizes(self), (std::vector<uint64_t>{5, 6}));
}

TEST(Buffer2Test, BufferFromViewSharesTheBlocksAtTheViewsStart) {
    auto factory = MakeFactory();
    // The fragments hold 0 to 9 and 100 to 119, and each starts 3 bytes into its block, so block
    // offset and position in the fragment differ.
    Buffer2 source = MakeFragmented(factory, {Iota(10), Iota(20, 100)}, /*offset=*/3);
    // Position 15 is byte 5 of the second fragment. The first fragment contributes nothing and
    // gets no slot in the new buffer.
    Buffer2 made(ConstView(source, 15, 10));
    ASSERT_EQ(made.GetNumberOfFragments(), 1u);
    EXPECT_EQ(made.GetFragment(0).data, source.GetFragment(1).data);
    // The view's 5 bytes are added to the fragment's own offset, which is not zero here.
    EXPECT_EQ(made.GetFragment(0).offset, source.GetFragment(1).offset + 5);
    EXPECT_EQ(made.GetTotalSize(), 10u);
    EXPECT_EQ(ReadAll(ConstView(made)), Iota(10, 105));

    // Positions 8 to 11 take the last two bytes of one fragment and the first two of the next.
    Buffer2 across(ConstView(source, 8, 4));
    EXPECT_EQ(FragmentSizes(across), (std::vector<uint64_t>{2, 2}));
    EXPECT_EQ(ReadAll(ConstView(across)), (Bytes{8, 9, 100, 101}));
    // A view without a buffer is a valid source and gives an empty buffer.
    EXPECT_EQ(Buffer2(ConstView()).GetTotalSize(), 0u);
}

// A slice assigned in place holds what a buffer made from a view of the same range holds, over
// targets of every fill: their old blocks go, their slots past the slice are emptied.
TEST(Buffer2Test, AssignedSliceMatchesTheBufferOfTheSameView) {
    auto factory = MakeFactory();
    const Buffer2 source = MakeFragmented(factory, {Iota(10), Iota(20, 100), Iota(5, 200)}, /*offset=*/3);
    struct Case {
        const char* name;
        size_t offset;
        size_t size;
        std::vector<uint64_t> fragmentSizes;
    };
    // The source holds 10 + 20 + 5 = 35 bytes. The slice of 24 from position 8 ends at 32 and so
    // takes {2, 20, 2}. At 33 just 2 of the 10 bytes are left, and 40 lies past the end, which
    // gives an empty result and no exception.
    const std::vector<Case> cases = {
        {"inside the first fragment", 2, 5, {5}},
        {"a fragment whole", 10, 20, {20}},
        {"across two boundaries", 8, 24, {2, 20, 2}},
        {"from a boundary to the end", 30, 5, {5}},
        {"cut at the end", 33, 10, {2}},
        {"empty", 4, 0, {}},
        {"past the end", 40, 3, {}},
    };
    for (const Case& each : cases) {
        // The target starts with 0 to 4 fragments of its own, so results both shorter and longer
        // than what it held are covered.
        for (size_t filled = 0; filled <= Buffer2::kMaxNumberOfFragments; ++filled) {
            SCOPED_TRACE(testing::Message() << each.name << ", onto " << filled << " fragments");
            std::vector<std::pair<size_t, size_t>> held(filled, {7, 16});
            Buffer2 target = WithFragments(factory, held);
            std::vector<std::weak_ptr<uint8_t>> oldBlocks;
            for (size_t index = 0; index < filled; ++index) {
                oldBlocks.push_back(target.GetFragment(index).data);
            }
            target.AssignSlice(source, each.offset, each.size);
            EXPECT_EQ(FragmentSizes(target), each.fragmentSizes);
            const size_t expectedSize =
                each.offset >= source.GetTotalSize() ? 0 : std::min(each.size, source.GetTotalSize() - each.offset);
            // ASSERT, because comparing the bytes and slots below makes no sense once the size is
            // wrong.
            ASSERT_EQ(target.GetTotalSize(), expectedSize);
            // An empty slice has no bytes or slots to compare, and a view starting at 40 of 35
            // would be out of range.
            if (expectedSize != 0) {
                const Buffer2 made(ConstView(source, each.offset, expectedSize));
                EXPECT_EQ(ReadAll(ConstView(target)), ReadAll(ConstView(made)));
                for (size_t index = 0; index < made.GetNumberOfFragments(); ++index) {
                    // The same block at the same offset proves that the slice shares the memory
                    // and did not copy it.
                    EXPECT_EQ(target.GetFragment(index).data, made.GetFragment(index).data);
                    EXPECT_EQ(target.GetFragment(index).offset, made.GetFragment(index).offset);
                }
            }
            // Starts right after the slice's own fragments, so slots left from a fuller target are
            // found.
            for (size_t index = each.fragmentSizes.size(); index < Buffer2::kMaxNumberOfFragments; ++index) {
                const BufferFragment& slot = target.GetFragment(index);
                EXPECT_TRUE(slot.data == nullptr && slot.capacity == 0 && slot.size == 0 && slot.offset == 0);
            }
            for (const auto& block : oldBlocks) {
                EXPECT_TRUE(block.expired());
            }
        }
    }
}

// A buffer narrowed to a slice of itself holds what a buffer of the same view held before, in the
// same blocks, and keeps one share of each block it still holds.
TEST(Buffer2Test, SliceOfItselfMatchesTheBufferOfTheSameView) {
    auto factory = MakeFactory();
    struct Case {
        const char* name;
        size_t offset;
        size_t size;
        std::vector<uint64_t> fragmentSizes;
    };
    const std::vector<Case> cases = {
        {"inside the first fragment", 2, 5, {5}},
        {"the first fragment's tail", 4, 6, {6}},
        {"a later fragment whole", 10, 20, {20}},
        {"across two boundaries", 8, 24, {2, 20, 2}},
        {"cut at the end", 33, 10, {2}},
        {"empty", 4, 0, {}},
        {"past the end", 40, 3, {}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        Buffer2 buffer = MakeFragmented(factory, {Iota(10), Iota(20, 100), Iota(5, 200)}, /*offset=*/3);
        // Keeps the original ranges and blocks available, since the buffer itself is about to be
        // overwritten.
        const Buffer2 before = buffer.CreateShallowCopy();
        const size_t expectedSize =
            each.offset >= before.GetTotalSize() ? 0 : std::min(each.size, before.GetTotalSize() - each.offset);
        // Built from the copy, so it is independent of how the buffer below rearranges its slots.
        const Buffer2 made = expectedSize != 0 ? Buffer2(ConstView(before, each.offset, expectedSize)) : Buffer2();
        // Source and target are one object here. For the slice at 10 the second slot moves into
        // the first, so ranges must be read before their slots are overwritten or cleared.
        buffer.AssignSlice(buffer, each.offset, each.size);
        EXPECT_EQ(FragmentSizes(buffer), each.fragmentSizes);
        ASSERT_EQ(buffer.GetTotalSize(), expectedSize);
        EXPECT_EQ(ReadAll(ConstView(buffer)), ReadAll(ConstView(made)));
        for (size_t index = 0; index < made.GetNumberOfFragments(); ++index) {
            EXPECT_EQ(buffer.GetFragment(index).data, made.GetFragment(index).data);
            EXPECT_EQ(buffer.GetFragment(index).offset, made.GetFragment(index).offset);
        }
        for (size_t index = each.fragmentSizes.size(); index < Buffer2::kMaxNumberOfFragments; ++index) {
            const BufferFragment& slot = buffer.GetFragment(index);
            EXPECT_TRUE(slot.data == nullptr && slot.capacity == 0 && slot.size == 0 && slot.offset == 0);
        }
        // Held by `before`, `made` and, where the slice keeps it, `buffer`: never twice by one buffer.
        for (size_t index = 0; index < before.GetNumberOfFragments(); ++index) {
            const auto& block = before.GetFragment(index).data;
            // Starts at 1 for the share of `before`. In the row that keeps the later fragment
            // whole, its block is then counted three times and the other two blocks once.
            long held = 1;
            const Buffer2* const holders[] = {&buffer, &made};
            // The shares are counted from the slots themselves, so one buffer holding a block in
            // two slots, or keeping a share outside its slots, makes the numbers differ.
            for (const Buffer2* holder : holders) {
                for (size_t slot = 0; slot < holder->GetNumberOfFragments(); ++slot) {
                    held += holder->GetFragment(slot).data == block ? 1 : 0;
                }
            }
            EXPECT_EQ(block.use_count(), held) << "block " << index;
        }
    }
}

// Reassigning a slice of the block a buffer holds moves its range and keeps one share of the block.
TEST(Buffer2Test, AssignedSliceOfTheSameBlockKeepsOneShare) {
    auto factory = MakeFactory();
    const Buffer2 source = MakeFragmented(factory, {Iota(40)});
    Buffer2 target;
    target.AssignSlice(source, 4, 8);
    // One share belongs to the source and one to the target.
    EXPECT_EQ(source.GetFragment(0).data.use_count(), 2);
    // The target already holds this block. Taking a new share without releasing the old one would
    // show up as a count of 3.
    target.AssignSlice(source, 20, 10);
    EXPECT_EQ(source.GetFragment(0).data.use_count(), 2);
    EXPECT_EQ(ReadAll(ConstView(target)), Iota(10, 20));
    // An empty slice holds no block, so the source is the sole owner again.
    target.AssignSlice(source, 0, 0);
    EXPECT_EQ(source.GetFragment(0).data.use_count(), 1);
    EXPECT_EQ(target.GetNumberOfFragments(), 0u);
}

TEST(Buffer2ViewTest, ConstructionLocatesTheStartAndCorrectsBadRanges) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    auto factory = MakeFactory();
    CapturedWarnings warnings;
    Buffer2 buffer = MakeFragmented(factory, {Iota(10), Iota(20)});
    // A start on a border belongs to the following fragment: position 10 is {1, 0} and not the end
    // of fragment 0. Position 30 is the end, written as index 2 with no bytes. Position 31 is
    // refused and falls back to the start with size 0. An oversized length is cut, also when
    // offset plus size would wrap as in the last row.
    struct Case {
        size_t offset;
        size_t size;
        size_t expectedIndex;
        size_t expectedOffset;
        size_t expectedSize;
        const char* warning;
    } cases[] = {
        {10, 5, 1, 0, 5, nullptr},
        {12, 5, 1, 2, 5, nullptr},
        {30, 0, 2, 0, 0, nullptr},
        {0, 30, 0, 0, 30, nullptr},
        {31, 1, 0, 0, 0, "Offset [31] cannot be greater than total buffer size [30]. Will set slice size to zero."},
        {25, 10, 1, 15, 5,
         "Offset [25] plus size [10] cannot be greater than total buffer size [30]. Will truncate slice size to [5]"},
        {1, ~size_t{0}, 0, 1, 29, "Will truncate slice size to [29]"},
    };
    for (const auto& c : cases) {
        const ConstView view(buffer, c.offset, c.size);
        EXPECT_EQ(view.GetFragmentIndex(), c.expectedIndex) << c.offset;
        EXPECT_EQ(view.GetOffsetInFragment(), c.expectedOffset) << c.offset;
        EXPECT_EQ(view.GetSize(), c.expectedSize) << c.offset;
        // Even a refused range keeps its buffer here, unlike an out-of-range Slice, which returns
        // a view without one.
        EXPECT_EQ(view.GetBuffer(), &buffer);
        if (c.warning != nullptr) {
            EXPECT_TRUE(warnings.Contains(c.warning)) << c.warning;
        }
    }
    // The three corrected rows warn once each, so the valid ones, including the empty view at the
    // very end, were silent.
    EXPECT_EQ(warnings.Count(), 3u);
}

TEST(Buffer2ViewTest, SlicesAndAdvances) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    auto factory = MakeFactory();
    CapturedWarnings warnings;
    Buffer2 buffer = MakeFragmented(factory, {Iota(4), Iota(6, 4)});
    const MutableView view(buffer);

    // Slicing at exactly the view's size is allowed and gives the end position, one past the last
    // fragment.
    const MutableView end = view.Slice(10, 0);
    EXPECT_EQ(end.GetSize(), 0u);
    EXPECT_EQ(end.GetFragmentIndex(), 2u);
    EXPECT_EQ(warnings.Count(), 0u);

    // One byte further is out of range even for a slice of no bytes, and the result has no buffer
    // at all.
    const MutableView null = view.Slice(11, 0);
    EXPECT_EQ(null.GetBuffer(), nullptr);
    EXPECT_TRUE(warnings.Contains("Offset [11] cannot be greater than total view size [10]"));

    // Of the 100 bytes asked for, 10 - 2 = 8 are left, and the slice is cut to them.
    const MutableView cut = view.Slice(2, 100);
    EXPECT_EQ(cut.GetSize(), 8u);
    EXPECT_TRUE(warnings.Contains("Attempting to slice [100] bytes at offset [2] but only have [8] available"));
    EXPECT_EQ(ReadAll(cut), Iota(8, 2));

    // Slices of slices keep counting from the slice.
    EXPECT_EQ(ReadAll(cut.Slice(3, 2)), (Bytes{5, 6}));

    // The 9s match no valid position here, so they would show if AdvanceBy left an output unset.
    size_t index = 9;
    size_t offset = 9;
    // Four bytes use up the first fragment exactly, and the position moves on to the start of the
    // next.
    view.AdvanceBy(4, &index, &offset);
    EXPECT_EQ(std::make_pair(index, offset), std::make_pair(size_t{1}, size_t{0}));
    // A distance beyond the view stops at the end position after the warning.
    view.AdvanceBy(11, &index, &offset);
    EXPECT_EQ(std::make_pair(index, offset), std::make_pair(size_t{2}, size_t{0}));
    EXPECT_TRUE(warnings.Contains("Cannot advance by [11] bytes when total size is [10]"));

    // Advancing by nothing stays at the start even when the start fragment is empty.
    Buffer2 withEmpty = MakeFragmented(factory, {Bytes{}, Iota(3)});
    ConstView(withEmpty).AdvanceBy(0, &index, &offset);
    EXPECT_EQ(std::make_pair(index, offset), std::make_pair(size_t{0}, size_t{0}));
}

// Every slice inside every view of a buffer with an empty fragment lands where advancing from the
// view's start lands and reads the bytes there: slices within the start fragment, at its end and
// past it, from views that start inside a fragment, at its end or in the empty one.
TEST(Buffer2ViewTest, SlicesLandWhereAdvancingLands) {
    auto factory = MakeFactory();
    // 4 + 0 + 6 + 3 = 13 bytes with the values 0 to 12, so a byte's value is also its position in
    // the buffer.
    const std::vector<Bytes> fragments{Iota(4), Bytes{}, Iota(6, 4), Iota(3, 10)};
    Buffer2 buffer = MakeFragmented(factory, fragments, /*offset=*/2);
    const Bytes all = Concatenate(fragments);
    // The four nested loops go through each start and length of a view, and each offset and size
    // of a slice in it, zero lengths included. The buffer is kept this small because the number of
    // combinations grows quickly.
    for (size_t start = 0; start <= all.size(); ++start) {
        for (size_t length = 0; start + length <= all.size(); ++length) {
            const ConstView view(buffer, start, length);
            for (size_t offset = 0; offset <= length; ++offset) {
                for (size_t size = 0; offset + size <= length; ++size) {
                    const ConstView slice = view.Slice(offset, size);
                    size_t index = 0;
                    size_t inFragment = 0;
                    // The distance counts from the view's start, but the outputs name a fragment
                    // of the buffer, which makes them comparable with the slice's own position.
                    view.AdvanceBy(offset, &index, &inFragment);
                    // A failure has to say which of the many combinations it belongs to, written
                    // as start+length at offset+size.
                    const std::string where = std::to_string(start) + "+" + std::to_string(length) + " at " +
                                              std::to_string(offset) + "+" + std::to_string(size);
                    EXPECT_EQ(slice.GetBuffer(), &buffer) << where;
                    EXPECT_EQ(slice.GetSize(), size) << where;
                    EXPECT_EQ(slice.GetFragmentIndex(), index) << where;
                    EXPECT_EQ(slice.GetOffsetInFragment(), inFragment) << where;
                    // The offsets add up: the slice begins at start + offset of the whole content.
                    EXPECT_EQ(ReadAll(slice), Bytes(all.begin() + start + offset, all.begin() + start + offset + size))
                        << where;
                }
            }
        }
    }
}

// The start bytes are those of the start fragment, and only while the count fits both the view and
// that fragment.
TEST(Buffer2ViewTest, StartBytesOnlyWithinTheStartFragment) {
    auto factory = MakeFactory();
    Buffer2 buffer = MakeFragmented(factory, {Iota(4), Bytes{}, Iota(6, 4)});
    struct Case {
        size_t start;
        size_t size;
        size_t count;
        int expectedFirst;  // -1: none
    } cases[] = {
        {0, 10, 4, 0},   // the whole start fragment
        {0, 10, 5, -1},  // one byte into the next
        {0, 3, 4, -1},   // longer than the view
        {1, 9, 3, 1},    // inside the start fragment
        {2, 8, 0, 2},    // nothing asked
        {4, 6, 1, -1},   // starts in the empty fragment
        {5, 5, 5, 5},    // to the end of a later fragment
        {5, 5, 6, -1},   // longer than the view
        {10, 0, 0, -1},  // the end: no fragment
    };
    for (const auto& c : cases) {
        const ConstView view(buffer, c.start, c.size);
        // Returns a pointer into the fragment itself, or null when the bytes do not lie together
        // there, so a caller needs another way to read them.
        const uint8_t* bytes = view.GetStartBytes(c.count);
        if (c.expectedFirst < 0) {
            EXPECT_EQ(bytes, nullptr) << c.start << " " << c.count;
        } else {
            // ASSERT guards the dereference on the next line.
            ASSERT_NE(bytes, nullptr) << c.start << " " << c.count;
            EXPECT_EQ(bytes[0], c.expectedFirst) << c.start << " " << c.count;
        }
    }
    // With no buffer there is nothing to point at, even for 0 bytes, whereas a view inside a
    // fragment does return a pointer for a count of 0.
    EXPECT_EQ(ConstView().GetStartBytes(0), nullptr);

    // A view of a buffer that has shrunk under it.
    const ConstView stale(buffer, 6, 4);
    // The last fragment shrinks from 6 bytes to 3, at positions 4 to 6. The view still claims 4
    // bytes from position 6, but one is left, so the fragment's current size must be checked as
    // well as the view's.
    buffer.SetSize(7);
    EXPECT_EQ(stale.GetStartBytes(4), nullptr);
    EXPECT_NE(stale.GetStartBytes(1), nullptr);
}

TEST(Buffer2ViewTest, WalksFragmentsIncludingEmptyOnes) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    auto factory = MakeFactory();
    CapturedWarnings warnings;
    Buffer2 buffer = MakeFragmented(factory, {Iota(10), Bytes{}, Iota(20, 10)});
    std::vector<std::pair<bool, uint64_t>> walk;
    auto iterator = ConstView(buffer).GetFragmentIterator();
    // The end is tested after recording, so the last fragment is included and the iterator is not
    // moved past it.
    for (;;) {
        const auto info = iterator.GetFragmentInfo();
        walk.emplace_back(info.data != nullptr, info.size);
        if (!iterator.HasNext()) {
            break;
        }
        iterator = iterator.GetNext();
    }
    // The empty fragment is a step of its own, with a null pointer and size 0, so callers cannot
    // take a null pointer as the end of the walk.
    EXPECT_EQ(walk, (std::vector<std::pair<bool, uint64_t>>{{true, 10}, {false, 0}, {true, 20}}));

    // Positions 2 to 6 lie inside the first fragment, so the walk ends there although the buffer
    // goes on.
    const auto inside = ConstView(buffer, 2, 5).GetFragmentIterator();
    EXPECT_FALSE(inside.HasNext());
    // Going past the end warns and returns an iterator that describes an empty fragment; it does
    // not throw.
    const auto past = inside.GetNext();
    EXPECT_TRUE(warnings.Contains("Attempting to advance buffer fragment iterator past the end"));
    EXPECT_EQ(past.GetFragmentInfo().data, nullptr);
    EXPECT_EQ(past.GetFragmentInfo().size, 0u);

    EXPECT_TRUE(ConstView().IsContiguous());
    // 2 + 8 reaches exactly the end of the first fragment. One more byte crosses into a later one.
    EXPECT_TRUE(ConstView(buffer, 2, 8).IsContiguous());
    EXPECT_FALSE(ConstView(buffer, 2, 9).IsContiguous());
}

TEST(Buffer2ViewTest, ViewOfAShrunkBufferNeverReadsPastTheFragments) {
    auto factory = MakeFactory();
    Buffer2 buffer = MakeFragmented(factory, {Iota(10), Iota(10, 10)});
    // Starts at byte 2 of the second fragment and claims the 8 bytes up to the end.
    const ConstView stale(buffer, 12, 8);
    // Empties the second fragment and cuts the first to 5, so the view's start now lies behind the
    // data.
    buffer.SetSize(5);
    uint8_t bytes[8];
    // The view's recorded size still says 8, so the accessor has to compare with the fragments and
    // throw.
    EXPECT_FALSE(ThrownMessage([&] { Buffer2ViewAccessor::ReadBytes(stale, bytes, 0, 8); }).empty());
    EXPECT_FALSE(stale.IsContiguous());
    // Building a buffer from such a view gives an empty one instead of a range outside the data.
    EXPECT_EQ(Buffer2(stale).GetTotalSize(), 0u);
}

TEST(Buffer2ViewAccessorTest, ReadsAndWritesAcrossFragments) {
    auto factory = MakeFactory();
    Buffer2 buffer = MakeFragmented(factory, {Iota(3), Iota(4, 3)});
    uint8_t five[5] = {};
    // One byte comes from the first fragment and four from the second.
    Buffer2ViewAccessor::ReadBytes(ConstView(buffer), five, 2, 5);
    EXPECT_EQ(Bytes(five, five + 5), (Bytes{2, 3, 4, 5, 6}));

    uint8_t four[4] = {9, 9, 9, 9};
    // Offset 7 is the end of the 7 bytes, so none of the 4 can be read. The message gives the
    // number still missing, then the number asked for.
    EXPECT_NE(ThrownMessage([&] {
                  Buffer2ViewAccessor::ReadBytes(ConstView(buffer), four, 7, 4);
              }).find("Unable to read [4] of [4]"),
              std::string::npos);
    // With nothing to read, the caller's array keeps its 9s.
    EXPECT_EQ(Bytes(four, four + 4), Bytes(4, 9));
    // Offsets near the top of the range must not wrap into a successful read.
    EXPECT_FALSE(
        ThrownMessage([&] { Buffer2ViewAccessor::ReadBytes(ConstView(buffer), four, ~size_t{0}, 2); }).empty());

    Buffer2 target = MakeFragmented(factory, {Bytes(4, 0), Bytes(6, 0)});
    const Bytes data = Iota(8, 50);
    // Four of the 8 bytes fit behind position 6 and are written before the exception, which
    // reports the other 4.
    EXPECT_NE(ThrownMessage([&] {
                  Buffer2ViewAccessor::WriteBytes(MutableView(target), 6, data.data(), 8);
              }).find("Unable to write [4] of [8]"),
              std::string::npos);
    // A failed write is not undone: 50 to 53 stay in the target, and a caller that catches the
    // exception has to expect this.
    EXPECT_EQ(ReadAll(ConstView(target)), (Bytes{0, 0, 0, 0, 0, 0, 50, 51, 52, 53}));
    // Zero bytes far beyond the view are no error.
    Buffer2ViewAccessor::WriteBytes(MutableView(target), 1000, data.data(), 0);
}

TEST(Buffer2ViewAccessorTest, ViewToViewWrites) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    auto factory = MakeFactory();
    CapturedWarnings warnings;
    Buffer2 source = MakeFragmented(factory, {Iota(3, 10), Iota(7, 13)});
    Buffer2 target = MakeFragmented(factory, {Bytes(6, 0), Bytes(6, 0)});
    // The 100 is cut to the source's 10 bytes with a warning, so the last 2 of the target's 12
    // stay zero.
    Buffer2ViewAccessor::WriteBytes(MutableView(target), ConstView(source), 100);
    EXPECT_TRUE(warnings.Contains("Attempting to slice [100] bytes at offset [0] but only have [10] available"));
    EXPECT_EQ(ReadAll(ConstView(target)), Concatenate({Iota(10, 10), Bytes(2, 0)}));

    // Three bytes from source position 4, which are 14 to 16, go to target position 9.
    Buffer2ViewAccessor::WriteBytes(MutableView(target), 9, ConstView(source), 4, 3);
    EXPECT_EQ(ReadAll(ConstView(target)), Concatenate({Iota(9, 10), Iota(3, 14)}));

    Buffer2 empty;
    // The offset lies past the target's 12 bytes, but with nothing to write this ends in a warning
    // and no exception.
    Buffer2ViewAccessor::WriteBytes(MutableView(target), 13, ConstView(empty));
    EXPECT_TRUE(warnings.Contains("Offset [13] cannot be greater than total view size [12]"));
    // The same offset with data does throw. The message speaks of 3 bytes and not 10 because the
    // source is written fragment by fragment and its first one has 3.
    EXPECT_NE(ThrownMessage([&] {
                  Buffer2ViewAccessor::WriteBytes(MutableView(target), 13, ConstView(source));
              }).find("Unable to write [3] of [3]"),
              std::string::npos);
}

TEST(Buffer2ViewAccessorTest, PointersAndContiguousRuns) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    auto factory = MakeFactory();
    CapturedWarnings warnings;
    Buffer2 buffer = MakeFragmented(factory, {Iota(4), Iota(6, 4)});

    // Starts at a value no call returns, so the checks show that the size is written on failure
    // too.
    size_t size = 99;
    // The view lies in the first fragment, so the result points straight into the buffer's own
    // block.
    EXPECT_EQ(Buffer2ViewAccessor::GetPointer(MutableView(buffer, 1, 2), &size), buffer.GetFragment(0).GetBytes() + 1);
    EXPECT_EQ(size, 2u);
    // Positions 2 to 5 cross a border, so no single pointer can cover them. The result is null
    // with size 0, and the caller has to check it.
    EXPECT_EQ(Buffer2ViewAccessor::GetPointer(MutableView(buffer, 2, 4), &size), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_TRUE(warnings.Contains("Calling GetPointer on a non-contiguous buffer view"));
    const size_t warningsSoFar = warnings.Count();
    // An empty view also gives null, but it is no mistake and must not add a warning.
    EXPECT_EQ(Buffer2ViewAccessor::GetPointer(MutableView(buffer, 4, 0), &size), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(warnings.Count(), warningsSoFar);

    // Positions 5 to 7 lie within the second fragment, so the result shares its block and later
    // writes there are seen by both.
    Buffer2 shared = Buffer2ViewAccessor::EnsureContiguous(factory, ConstView(buffer, 5, 3));
    EXPECT_EQ(shared.GetFragment(0).data, buffer.GetFragment(1).data);
    // Positions 2 to 6 cross the border, so the bytes are copied into one new fragment.
    Buffer2 copied = Buffer2ViewAccessor::EnsureContiguous(factory, ConstView(buffer, 2, 5));
    EXPECT_EQ(copied.GetNumberOfFragments(), 1u);
    EXPECT_EQ(ReadAll(ConstView(copied)), Iota(5, 2));

    int calls = 0;
    // For an empty view the callback is not run at all, so code that needs a call must handle this
    // case itself.
    Buffer2ViewAccessor::VisitContiguous(factory, ConstView(buffer, 3, 0), [&](const uint8_t*, size_t) { ++calls; });
    EXPECT_EQ(calls, 0);
    Bytes seen;
    // Two fragments still give one call, with the bytes joined first. They are copied inside the
    // callback, so nothing relies on the pointer afterwards.
    Buffer2ViewAccessor::VisitContiguous(factory, ConstView(buffer), [&](const uint8_t* data, size_t length) {
        ++calls;
        seen.assign(data, data + length);
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, Iota(10));
}

TEST(Buffer2ConcatenationTest, JoinsWithoutCopyingWhileFourFragmentsSuffice) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    auto factory = MakeFactory();
    CapturedWarnings warnings;
    Buffer2 three = MakeFragmented(factory, {Iota(2), Iota(3, 2), Iota(4, 5)});
    Buffer2 one = MakeFragmented(factory, {Iota(5, 9)});
    // 3 + 1 fragments just fit the four slots, so the join takes shares of the blocks and copies
    // nothing.
    Buffer2 joined = factory->CreateBuffer2(three, one);
    EXPECT_EQ(joined.GetNumberOfFragments(), 4u);
    EXPECT_EQ(joined.GetFragment(3).data, one.GetFragment(0).data);
    EXPECT_EQ(ReadAll(ConstView(joined)), Iota(14));
    EXPECT_EQ(warnings.Count(), 0u);

    Buffer2 two = MakeFragmented(factory, {Iota(5, 9), Iota(6, 14)});
    // 3 + 2 fragments are one too many, so the 9 + 11 bytes are copied into a single block.
    Buffer2 flat = factory->CreateBuffer2(three, two);
    EXPECT_EQ(flat.GetNumberOfFragments(), 1u);
    EXPECT_EQ(flat.GetTotalSize(), 20u);
    // The 20 bytes get a block of 32, which leaves 12 bytes of room to grow.
    EXPECT_EQ(flat.GetFragment(0).capacity, 32u);
    EXPECT_EQ(ReadAll(ConstView(flat)), Iota(20));
    EXPECT_TRUE(warnings.Contains(
        "Attempting to composite buffers with more than [4] fragments. Will flatten buffers into a single fragment"));
    // Inputs of the copying form stay as they were.
    EXPECT_EQ(three.GetTotalSize(), 9u);
    EXPECT_EQ(two.GetTotalSize(), 11u);

    const size_t before = warnings.Count();
    // Passing false silences the warning; the bytes come out the same.
    Buffer2 quiet = Buffer2::Composite(false, factory, three, two);
    EXPECT_EQ(ReadAll(ConstView(quiet)), Iota(20));
    EXPECT_EQ(warnings.Count(), before);

    // Empty inputs take up no slots and count neither towards the limit nor as a reason to warn.
    Buffer2 empty = factory->CreateBuffer2(Buffer2(), Buffer2());
    EXPECT_EQ(empty.GetTotalSize(), 0u);
    EXPECT_EQ(empty.GetNumberOfFragments(), 0u);
    EXPECT_EQ(warnings.Count(), before);
}

TEST(Buffer2ConcatenationTest, MovingJoins) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    auto factory = MakeFactory();
    CapturedWarnings warnings;
    Buffer2 first = MakeFragmented(factory, {Iota(2), Iota(2, 2)});
    Buffer2 second = MakeFragmented(factory, {Iota(2, 4), Iota(2, 6)});
    // Holds a share of the block, so its address can still be compared after the move has emptied
    // the source.
    const auto secondBlock = second.GetFragment(0).data;
    Buffer2 joined = factory->CreateBuffer2(std::move(first), std::move(second));
    EXPECT_EQ(joined.GetNumberOfFragments(), 4u);
    // The first buffer fills slots 0 and 1, so the second one's first fragment lands in slot 2.
    EXPECT_EQ(joined.GetFragment(2).data, secondBlock);
    EXPECT_EQ(first.GetTotalSize(), 0u);   // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(second.GetTotalSize(), 0u);  // NOLINT(bugprone-use-after-move)

    // The buffer that does not fit stays whole until it is flattened.
    Buffer2 composite;
    // Tracks the slots used in the composite and is updated by each successful call.
    size_t count = 0;
    Buffer2 three = MakeFragmented(factory, {Iota(1), Iota(1, 1), Iota(1, 2)});
    Buffer2 two = MakeFragmented(factory, {Iota(1, 3), Iota(1, 4)});
    EXPECT_TRUE(Buffer2::TryAddToCompositeWithMove(&composite, &count, std::move(three)));
    // Three slots are taken and two more would make five. The buffer is refused as a whole, not
    // split, so its bytes are still there for the flattening.
    EXPECT_FALSE(Buffer2::TryAddToCompositeWithMove(&composite, &count, std::move(two)));
    EXPECT_EQ(two.GetTotalSize(), 2u);  // NOLINT(bugprone-use-after-move)
    // The refused call must not have changed the count.
    EXPECT_EQ(count, 3u);

    std::vector<Buffer2> many;
    for (uint8_t i = 0; i < 5; ++i) {
        many.push_back(MakeFragmented(factory, {Bytes{i}}));
    }
    // The move iterators offer the elements as movable. Five fragments of one byte exceed the
    // limit, so the result is flattened all the same, in the order of the range.
    Buffer2 flat = factory->CreateBuffer2(std::make_move_iterator(many.begin()), std::make_move_iterator(many.end()));
    EXPECT_EQ(flat.GetNumberOfFragments(), 1u);
    EXPECT_EQ(ReadAll(ConstView(flat)), Iota(5));
    EXPECT_TRUE(warnings.Contains("Will flatten buffers into a single fragment"));
}

}  // namespace
}  // namespace test
}  // namespace memory
}  // namespace tavrin
