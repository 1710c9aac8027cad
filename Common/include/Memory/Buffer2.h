#pragma once

#include "Common/Memory/BufferFragment.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <type_traits>
#include <utility>
#include <vector>

namespace tavrin {
namespace memory {

class BufferFactory;
template <typename T>
class Buffer2View;

// Packet data as a move-only value of at most four fragments of shared blocks. The slots in use come
// first; the total size is the sum of their sizes. Copies that share the blocks are made explicitly.
class Buffer2 {
public:
    static constexpr size_t kMaxNumberOfFragments = 4;

    Buffer2() noexcept;
    explicit Buffer2(BufferFragment&& fragment);
    // Slots past the first one not in use are empty, so only the slots in use are taken: a buffer of
    // one fragment, the usual one, leaves the other's empty slots untouched.
    Buffer2(Buffer2&& other) noexcept
        : fragments_{{TakeSlot(other.fragments_[0]), EmptySlot(), EmptySlot(), EmptySlot()}},
          totalSize_(std::exchange(other.totalSize_, 0)) {
        if (other.fragments_[1].IsInUse()) {
            TakeSlotsFrom(other, 1);
        }
    }
    Buffer2& operator=(Buffer2&& other) noexcept;
    Buffer2(const Buffer2&) = delete;
    Buffer2& operator=(const Buffer2&) = delete;
    ~Buffer2() = default;

    // A buffer over the bytes of the view, sharing their blocks.
    explicit Buffer2(const Buffer2View<const uint8_t*>& view);

    Buffer2 CreateShallowCopy() const;

    // Shares the size bytes at offset of source (cut at its end), replacing what this buffer held in
    // place: a slot already holding the same block keeps its share of it. Source may be this buffer.
    // Inline for a slice inside the first fragment, the usual case.
    void AssignSlice(const Buffer2& source, size_t offset, size_t size) {
        const BufferFragment& first = source.fragments_[0];
        if (size == 0 || offset >= first.size || size > first.size - offset || !first.IsInUse()) {
            AssignSliceAcrossFragments(source, offset, size);
            return;
        }
        BufferFragment& target = fragments_[0];
        target.data = first.data;
        target.capacity = first.capacity;
        target.size = size;
        target.offset = first.offset + offset;
        ClearFrom(1);
        totalSize_ = size;
    }

    void Clear();

    // Shrinks from the last fragments, or grows into the free room of the first ones.
    void SetSize(size_t size);

    // Moves the fragment into an empty slot and adds its size to the total.
    void InsertFragment(size_t index, BufferFragment&& fragment);

    size_t GetTotalSize() const { return totalSize_; }

    // The slot at index (below kMaxNumberOfFragments).
    const BufferFragment& GetFragment(size_t index) const { return fragments_[index]; }

    // Number of slots in use.
    size_t GetNumberOfFragments() const;

    // Sum of capacity minus offset over the slots up to the first without data.
    uint64_t GetAvailableCapacity() const;

    // Concatenation. While the fragments fit in four slots no byte is copied; otherwise every byte
    // is copied into one new block from the factory.
    static bool TryAddToComposite(Buffer2* composite, size_t* count, const Buffer2& buffer);
    static bool TryAddToCompositeWithMove(Buffer2* composite, size_t* count, Buffer2&& buffer);
    static Buffer2 FlattenFromVector(bool warnOnFlatten, const std::shared_ptr<const BufferFactory>& factory,
                                     const std::vector<std::reference_wrapper<const Buffer2>>& buffers);

    template <typename... Rest>
    static Buffer2 Composite(bool warnOnFlatten, const std::shared_ptr<const BufferFactory>& factory,
                             const Buffer2& first, const Rest&... rest);

    template <typename... Rest>
    static Buffer2 CompositeWithMove(bool warnOnFlatten, const std::shared_ptr<const BufferFactory>& factory,
                                     Buffer2&& first, Rest&&... rest);

    template <typename It>
    static Buffer2 CompositeWithMove(bool warnOnFlatten, const std::shared_ptr<const BufferFactory>& factory,
                                     const std::move_iterator<It>& begin, const std::move_iterator<It>& end);

private:
    // Moves the buffers in one after another; flattens from the first that does not fit.
    static Buffer2 CompositeWithMove(bool warnOnFlatten, const std::shared_ptr<const BufferFactory>& factory,
                                     Buffer2* const* buffers, size_t count);

    // Shares the slots of other. Slots not in use are empty, so copying all four copies those in use.
    struct ShallowCopyTag {};
    Buffer2(const Buffer2& other, ShallowCopyTag)
        : fragments_{{other.fragments_[0], other.fragments_[1], other.fragments_[2], other.fragments_[3]}},
          totalSize_(other.totalSize_) {}

    // An empty slot built from its values: a value-initialized BufferFragment is cleared as a block, and
    // the slots of a buffer cleared together compile to a string instruction whose start-up cost
    // dominates on the per-packet path.
    static BufferFragment EmptySlot() noexcept { return BufferFragment(nullptr, 0, 0, 0); }

    // Hands the slot's fragment over and leaves the slot empty.
    static BufferFragment TakeSlot(BufferFragment& slot) noexcept {
        return BufferFragment(std::move(slot.data), std::exchange(slot.capacity, 0), std::exchange(slot.size, 0),
                              std::exchange(slot.offset, 0));
    }

    // The first slot of a one-fragment buffer, checked as InsertFragment checks it.
    static BufferFragment TakeFirstSlot(BufferFragment& fragment);

    // Takes the other's slots in use from index on into the same (empty) slots of this buffer.
    void TakeSlotsFrom(Buffer2& other, size_t index) noexcept;
    void TakeFrom(Buffer2& other);
    void AssignSliceAcrossFragments(const Buffer2& source, size_t offset, size_t size);

    // Empties the slots from index on. Slots are only ever filled valid (a slot without a block has
    // no capacity, so size and offset 0) and those in use come first: from the first empty slot on,
    // every slot is empty.
    void ClearFrom(size_t index) {
        for (; index < kMaxNumberOfFragments && (fragments_[index].data != nullptr || fragments_[index].capacity != 0);
             ++index) {
            fragments_[index] = BufferFragment();
        }
    }

    std::array<BufferFragment, kMaxNumberOfFragments> fragments_;
    uint64_t totalSize_ = 0;
};

std::ostream& operator<<(std::ostream& stream, const Buffer2& buffer);

template <typename... Rest>
Buffer2 Buffer2::Composite(bool warnOnFlatten, const std::shared_ptr<const BufferFactory>& factory,
                           const Buffer2& first, const Rest&... rest) {
    static_assert((std::is_same_v<Rest, Buffer2> && ...), "only Buffer2 values are joined");
    Buffer2 composite;
    size_t count = 0;
    if (TryAddToComposite(&composite, &count, first) && (TryAddToComposite(&composite, &count, rest) && ...)) {
        return composite;
    }
    return FlattenFromVector(warnOnFlatten, factory, {std::cref(first), std::cref(rest)...});
}

template <typename... Rest>
Buffer2 Buffer2::CompositeWithMove(bool warnOnFlatten, const std::shared_ptr<const BufferFactory>& factory,
                                   Buffer2&& first, Rest&&... rest) {
    static_assert((std::is_same_v<Rest, Buffer2> && ...), "only Buffer2 values, passed by move, are joined");
    Buffer2* const buffers[] = {&first, &rest...};
    return CompositeWithMove(warnOnFlatten, factory, buffers, 1 + sizeof...(Rest));
}

template <typename It>
Buffer2 Buffer2::CompositeWithMove(bool warnOnFlatten, const std::shared_ptr<const BufferFactory>& factory,
                                   const std::move_iterator<It>& begin, const std::move_iterator<It>& end) {
    Buffer2 composite;
    size_t count = 0;
    for (It it = begin.base(); it != end.base(); ++it) {
        if (!TryAddToCompositeWithMove(&composite, &count, std::move(*it))) {
            std::vector<std::reference_wrapper<const Buffer2>> buffers{std::cref(composite)};
            for (; it != end.base(); ++it) {
                buffers.push_back(std::cref(*it));
            }
            return FlattenFromVector(warnOnFlatten, factory, buffers);
        }
    }
    return composite;
}

}  // namespace memory
}  // namespace tavrin
