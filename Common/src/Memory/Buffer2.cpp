/*
 * Implements a buffer made of a small fixed number of fragments, each a window of bytes in a
 * shared block. Slots in use stand at the front without gaps, and the loops rely on that by
 * stopping at the first free one. Each operation that changes the fragments must keep totalSize_
 * equal to the sum of their sizes. Slicing and compositing pass fragments along without copying
 * bytes; only when the slots run out does CompositeWithMove copy everything into one new block
 * through FlattenFromVector.
 */
#include "Common/Memory/Buffer2.h"

#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/System/Checks.h"

#include <algorithm>
#include <utility>

namespace tavrin {
namespace memory {

namespace {

// Kept out of line so that building the message does not weigh on the constructor's normal path.
[[noreturn]] __attribute__((noinline, cold)) void FailInvalidFragment(const BufferFragment& fragment) {
    TAVRIN_FAIL("Buffer fragment of size [" << fragment.size << "] at offset [" << fragment.offset
                                            << "] does not fit its capacity [" << fragment.capacity << "]");
}

}  // namespace

// Inline: the constructor from one fragment is its only caller.
inline BufferFragment Buffer2::TakeFirstSlot(BufferFragment& fragment) {
    if (!fragment.IsValid()) {
        FailInvalidFragment(fragment);
    }
    if (!fragment.IsInUse()) {
        // A fragment without a block holds no byte; the slot stays empty.
        fragment = BufferFragment();
        return BufferFragment();
    }
    return TakeSlot(fragment);
}

// The size is read back from the slot, not from the argument, so a fragment without a block counts
// as 0. This needs fragments_ to be declared before totalSize_.
Buffer2::Buffer2(BufferFragment&& fragment)
    : fragments_{{TakeFirstSlot(fragment), EmptySlot(), EmptySlot(), EmptySlot()}}, totalSize_(fragments_[0].size) {}

// Out of line, so the stores are never merged into the clearing of what surrounds a buffer.
Buffer2::Buffer2() noexcept : fragments_{{EmptySlot(), EmptySlot(), EmptySlot(), EmptySlot()}} {}

// Moves slots only: totalSize_ and the slots past the last one moved are left to the caller.
void Buffer2::TakeSlotsFrom(Buffer2& other, size_t index) noexcept {
    for (; index < kMaxNumberOfFragments && other.fragments_[index].IsInUse(); ++index) {
        fragments_[index] = TakeSlot(other.fragments_[index]);
    }
}

Buffer2& Buffer2::operator=(Buffer2&& other) noexcept {
    // Moving a buffer onto itself leaves it as it is.
    if (this != &other) {
        TakeFrom(other);
    }
    return *this;
}

// Builds a buffer over the same blocks as the view. Over fragments of 4 and 6 bytes, a view of 5
// bytes starting at offset 3 gives slots of 1 and 4 bytes.
Buffer2::Buffer2(const Buffer2View<const uint8_t*>& view)
    : fragments_{{EmptySlot(), EmptySlot(), EmptySlot(), EmptySlot()}} {
    const Buffer2* source = view.GetBuffer();
    size_t remaining = view.GetSize();
    size_t index = view.GetFragmentIndex();
    size_t offsetInFragment = view.GetOffsetInFragment();
    size_t slot = 0;
    while (remaining > 0 && index < kMaxNumberOfFragments) {
        const BufferFragment& fragment = source->GetFragment(index);
        if (!fragment.IsInUse()) {
            break;
        }
        // Yields 0 instead of wrapping when the offset lies beyond the fragment's end.
        const uint64_t available = fragment.size > offsetInFragment ? fragment.size - offsetInFragment : 0;
        const uint64_t taken = std::min<uint64_t>(remaining, available);
        fragments_[slot++] =
            BufferFragment(fragment.data, fragment.capacity, taken, fragment.offset + offsetInFragment);
        // Counts what was really found, which is less than the view's size if the fragments run
        // out early.
        totalSize_ += taken;
        remaining -= taken;
        ++index;
        // Only the first fragment is entered in the middle.
        offsetInFragment = 0;
    }
}

// One pass over the slots: the other's slots in use move over, releasing what ours held, and ours
// past them are emptied where they hold anything.
void Buffer2::TakeFrom(Buffer2& other) {
    size_t index = 0;
    for (; index < kMaxNumberOfFragments && other.fragments_[index].IsInUse(); ++index) {
        fragments_[index] = TakeSlot(other.fragments_[index]);
    }
    ClearFrom(index);
    totalSize_ = std::exchange(other.totalSize_, 0);
}

Buffer2 Buffer2::CreateShallowCopy() const {
    return Buffer2(*this, ShallowCopyTag{});
}

// With fragments of 5, 4 and 6 bytes, offset 7 and size 4 skip the first, then take 2 bytes from
// the second and 2 from the third. slot never runs ahead of index, so a slot is not overwritten
// before it has been read, even when source is this buffer. A source that ends early gives a
// shorter result.
void Buffer2::AssignSliceAcrossFragments(const Buffer2& source, size_t offset, size_t size) {
    size_t slot = 0;
    uint64_t total = 0;
    uint64_t remaining = size;
    for (size_t index = 0; remaining > 0 && index < kMaxNumberOfFragments && source.fragments_[index].IsInUse();
         ++index) {
        const BufferFragment& fragment = source.fragments_[index];
        // Skips fragments that end before the slice begins; offset becomes relative to the next
        // one. Empty fragments are dropped here too.
        if (offset >= fragment.size) {
            offset -= fragment.size;
            continue;
        }
        const uint64_t taken = std::min<uint64_t>(remaining, fragment.size - offset);
        BufferFragment& target = fragments_[slot++];
        // Copy-assigned: the count of a block the slot holds already is left alone.
        target.data = fragment.data;
        target.capacity = fragment.capacity;
        target.size = taken;
        target.offset = fragment.offset + offset;
        total += taken;
        remaining -= taken;
        offset = 0;
    }
    // Slots left from the previous contents would otherwise follow the slice.
    ClearFrom(slot);
    totalSize_ = total;
}

void Buffer2::Clear() {
    for (BufferFragment& fragment : fragments_) {
        fragment = BufferFragment();
    }
    totalSize_ = 0;
}

// Shrinking cuts from the back: sizes 4 and 6 set to 3 become 3 and 0. A fragment cut to 0 keeps
// its block, so its capacity still counts when the buffer grows again.
void Buffer2::SetSize(size_t size) {
    if (size <= totalSize_) {
        uint64_t excess = totalSize_ - size;
        for (size_t i = kMaxNumberOfFragments; i-- > 0 && excess > 0;) {
            BufferFragment& fragment = fragments_[i];
            if (!fragment.IsInUse()) {
                continue;
            }
            const uint64_t cut = std::min(fragment.size, excess);
            fragment.SetSize(fragment.size - cut);
            excess -= cut;
        }
        totalSize_ = size;
        return;
    }
    const uint64_t available = GetAvailableCapacity();
    // A size beyond the capacity leaves the buffer unchanged; no block is allocated here.
    if (available < size) {
        TAVRIN_DEBUG_ASSERT(false,
                            "Attempting to resize buffer with capacity [" << available << "] to [" << size << "]");
        return;
    }
    // Growth fills the earliest free room first. The blocks come zeroed from the factory, so grown
    // bytes never show what the heap held before.
    uint64_t growth = size - totalSize_;
    // Sizes 4 and 3 with free room 2 and 5, grown from 7 to 11, become 6 and 5.
    for (size_t i = 0; i < kMaxNumberOfFragments && growth > 0 && fragments_[i].data != nullptr; ++i) {
        BufferFragment& fragment = fragments_[i];
        const uint64_t added = std::min(fragment.GetFreeRoom(), growth);
        fragment.SetSize(fragment.size + added);
        growth -= added;
    }
    totalSize_ = size;
}

void Buffer2::InsertFragment(size_t index, BufferFragment&& fragment) {
    TAVRIN_CHECK(index < kMaxNumberOfFragments,
                 "Maximum number of buffer fragments supported is [" << kMaxNumberOfFragments << "]");
    TAVRIN_CHECK(fragment.IsValid(), "Buffer fragment of size [" << fragment.size << "] at offset [" << fragment.offset
                                                                 << "] does not fit its capacity [" << fragment.capacity
                                                                 << "]");
    if (!fragment.IsInUse()) {
        // A fragment without a block holds no byte; the slot stays empty.
        fragment = BufferFragment();
        return;
    }
    const size_t firstFree = GetNumberOfFragments();
    // A gap would hide the fragment from the loops that stop at the first free slot.
    TAVRIN_CHECK(index == firstFree,
                 "Buffer fragment index [" << index << "] must be the first free slot [" << firstFree << "]");
    // The size must be read before the fragment is moved from.
    totalSize_ += fragment.size;
    fragments_[index] = std::move(fragment);
    fragment = BufferFragment();
}

size_t Buffer2::GetNumberOfFragments() const {
    size_t count = 0;
    while (count < kMaxNumberOfFragments && fragments_[count].IsInUse()) {
        ++count;
    }
    return count;
}

// Counts from each fragment's offset to the end of its block, bytes in use included: capacity 16,
// offset 4 and size 5 give 12, not 7.
uint64_t Buffer2::GetAvailableCapacity() const {
    uint64_t available = 0;
    for (size_t i = 0; i < kMaxNumberOfFragments && fragments_[i].data != nullptr; ++i) {
        available += fragments_[i].capacity - fragments_[i].offset;
    }
    return available;
}

// Copies slot by slot, so on false the composite already holds the fragments that fitted, while
// the source is unchanged.
bool Buffer2::TryAddToComposite(Buffer2* composite, size_t* count, const Buffer2& buffer) {
    for (size_t i = 0; i < kMaxNumberOfFragments && buffer.fragments_[i].IsInUse(); ++i) {
        if (*count >= kMaxNumberOfFragments) {
            return false;
        }
        composite->fragments_[*count] = buffer.fragments_[i];
        composite->totalSize_ += buffer.fragments_[i].size;
        ++*count;
    }
    return true;
}

// Takes the whole buffer or nothing. On false neither side has changed, and CompositeWithMove
// depends on that when it goes on to flatten.
bool Buffer2::TryAddToCompositeWithMove(Buffer2* composite, size_t* count, Buffer2&& buffer) {
    const size_t fragments = buffer.GetNumberOfFragments();
    // The first comparison keeps the subtraction from wrapping. With one slot left, a buffer of
    // two fragments is refused.
    if (*count > kMaxNumberOfFragments || fragments > kMaxNumberOfFragments - *count) {
        return false;
    }
    for (size_t i = 0; i < fragments; ++i) {
        composite->totalSize_ += buffer.fragments_[i].size;
        composite->fragments_[*count] = std::move(buffer.fragments_[i]);
        buffer.fragments_[i] = BufferFragment();
        ++*count;
    }
    buffer.totalSize_ = 0;
    return true;
}

// Copies the buffers in list order into one block; the sources keep their contents.
Buffer2 Buffer2::FlattenFromVector(bool warnOnFlatten, const std::shared_ptr<const BufferFactory>& factory,
                                   const std::vector<std::reference_wrapper<const Buffer2>>& buffers) {
    TAVRIN_DEBUG_ASSERT(!warnOnFlatten, "Attempting to composite buffers with more than ["
                                            << kMaxNumberOfFragments
                                            << "] fragments. Will flatten buffers into a single fragment");
    uint64_t total = 0;
    for (const Buffer2& buffer : buffers) {
        total += buffer.totalSize_;
    }
    // The factory call is the one for overwriting, and the loop below writes each of the total
    // bytes.
    Buffer2 result = factory->CreateBuffer2ForOverwrite(total, factory->CalculateBufferCapacity(total));
    const Buffer2View<uint8_t*> destination(result);
    size_t position = 0;
    for (const Buffer2& buffer : buffers) {
        for (const BufferFragment& fragment : buffer.fragments_) {
            if (fragment.IsInUse() && fragment.size != 0) {
                Buffer2ViewAccessor::WriteBytes(destination, position, fragment.GetBytes(), fragment.size);
                position += fragment.size;
            }
        }
    }
    return result;
}

// Buffers are emptied as they join the composite. If one does not fit, it and those after it are
// copied and keep their contents.
Buffer2 Buffer2::CompositeWithMove(bool warnOnFlatten, const std::shared_ptr<const BufferFactory>& factory,
                                   Buffer2* const* buffers, size_t count) {
    Buffer2 composite;
    size_t filled = 0;
    for (size_t i = 0; i < count; ++i) {
        if (!TryAddToCompositeWithMove(&composite, &filled, std::move(*buffers[i]))) {
            // The composite goes first, since it holds the bytes of the buffers before i. The list
            // stores references, and the local composite outlives the call that reads them.
            std::vector<std::reference_wrapper<const Buffer2>> rest{std::cref(composite)};
            for (size_t j = i; j < count; ++j) {
                rest.push_back(std::cref(*buffers[j]));
            }
            return FlattenFromVector(warnOnFlatten, factory, rest);
        }
    }
    return composite;
}

std::ostream& operator<<(std::ostream& stream, const Buffer2& buffer) {
    stream << "Buffer2[fragmentsSizes={";
    // An empty buffer prints empty braces without asking for a fragment; sizes 3 and 5 print as
    // {3, 5}.
    if (buffer.GetTotalSize() != 0) {
        const Buffer2View<const uint8_t*> view(buffer);
        auto iterator = view.GetFragmentIterator();
        for (bool first = true;; first = false) {
            stream << (first ? "" : ", ") << iterator.GetFragmentInfo().size;
            if (!iterator.HasNext()) {
                break;
            }
            iterator = iterator.GetNext();
        }
    }
    return stream << "}, capacity=" << buffer.GetAvailableCapacity() << "]";
}

}  // namespace memory
}  // namespace tavrin
