#pragma once

#include "Common/Memory/Buffer2.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace tavrin {
namespace memory {

// Cold paths of the views: the log-only checks, kept out of line so the walks stay small.
class Buffer2ViewChecks {
public:
    static void WarnOffsetBeyondTotal(size_t offset, size_t total);
    static void WarnSizeBeyondTotal(size_t offset, size_t size, size_t total);
    static void WarnAdvanceBeyondSize(size_t count, size_t size);
    static void WarnSliceOffsetBeyondSize(size_t offset, size_t size);
    static void WarnSliceSizeBeyondAvailable(size_t size, size_t offset, size_t available);
    static void WarnIteratorPastEnd();
};

// A range of bytes of a Buffer2, named by the slot and offset of its first byte and its size. It owns
// nothing: the Buffer2 must outlive it, and it is not updated when the Buffer2 changes. T is
// `uint8_t*` for a view whose bytes may be written, `const uint8_t*` for a read-only one.
template <typename T>
class Buffer2View {
public:
    static_assert(std::is_same_v<T, uint8_t*> || std::is_same_v<T, const uint8_t*>, "a byte pointer type");

    // The bytes that a view covers inside one fragment.
    struct FragmentInfo {
        T data;
        uint64_t size;
    };

    // Walks the fragments that a view covers.
    class BufferFragmentIterator {
    public:
        static constexpr FragmentInfo kNullFragmentInfo{nullptr, 0};

        // The end iterator.
        BufferFragmentIterator() = default;

        FragmentInfo GetFragmentInfo() const {
            if (fragmentIndex_ >= Buffer2::kMaxNumberOfFragments || remaining_ == 0) {
                return kNullFragmentInfo;
            }
            const BufferFragment& fragment = buffer_->GetFragment(fragmentIndex_);
            if (!fragment.IsInUse() || fragment.size <= offsetInFragment_) {
                return kNullFragmentInfo;
            }
            return {fragment.GetBytes() + offsetInFragment_, std::min(remaining_, fragment.size - offsetInFragment_)};
        }

        bool HasNext() const {
            return fragmentIndex_ + 1 < Buffer2::kMaxNumberOfFragments && remaining_ > BytesInCurrentFragment();
        }

        // The iterator at the next fragment; the end iterator, with a warning, when there is none.
        BufferFragmentIterator GetNext() const;

    private:
        friend class Buffer2View;

        BufferFragmentIterator(const Buffer2* buffer, size_t fragmentIndex, size_t offsetInFragment, size_t remaining)
            : buffer_(buffer),
              fragmentIndex_(fragmentIndex),
              offsetInFragment_(offsetInFragment),
              remaining_(remaining) {}

        // Bytes of the current fragment from the offset on; 0 when the fragment has shrunk below it.
        uint64_t BytesInCurrentFragment() const {
            const BufferFragment& fragment = buffer_->GetFragment(fragmentIndex_);
            return fragment.size > offsetInFragment_ ? fragment.size - offsetInFragment_ : 0;
        }

        const Buffer2* buffer_ = nullptr;
        size_t fragmentIndex_ = Buffer2::kMaxNumberOfFragments;
        size_t offsetInFragment_ = 0;
        size_t remaining_ = 0;
    };

    // The null view: no buffer, size 0.
    Buffer2View() = default;

    // The whole buffer.
    explicit Buffer2View(const Buffer2& buffer) : buffer_(&buffer), size_(buffer.GetTotalSize()) {}

    // size bytes from offset; an offset past the end gives size 0, a size past the end is cut.
    Buffer2View(const Buffer2& buffer, size_t offset, size_t size);

    // A view must not outlive its buffer: temporaries are refused.
    explicit Buffer2View(const Buffer2&& buffer) = delete;
    Buffer2View(const Buffer2&& buffer, size_t offset, size_t size) = delete;

    // A read-only view of the bytes of a writable one.
    template <typename U = T, typename = std::enable_if_t<std::is_same_v<U, const uint8_t*>>>
    Buffer2View(const Buffer2View<uint8_t*>& other)  // NOLINT(google-explicit-constructor)
        : buffer_(other.buffer_),
          size_(other.size_),
          fragmentIndex_(other.fragmentIndex_),
          offsetInFragment_(other.offsetInFragment_) {}

    size_t GetSize() const { return size_; }

    // Whether every byte lies in the start fragment.
    bool IsContiguous() const {
        if (buffer_ == nullptr || fragmentIndex_ >= Buffer2::kMaxNumberOfFragments) {
            return true;
        }
        const uint64_t fragmentSize = buffer_->GetFragment(fragmentIndex_).size;
        return offsetInFragment_ <= fragmentSize && size_ <= fragmentSize - offsetInFragment_;
    }

    // The slot and in-fragment offset of the byte count bytes after the view's start.
    void AdvanceBy(size_t count, size_t* fragmentIndex, size_t* fragmentOffset) const;

    // size bytes from offset of this view; an offset past the end gives the null view.
    Buffer2View Slice(size_t offset, size_t size) const {
        // A slice inside the view that starts in the view's start fragment needs no walk.
        if (offset <= size_ && size <= size_ - offset) {
            if (offset == 0) {
                return Buffer2View(buffer_, size, fragmentIndex_, offsetInFragment_);
            }
            if (fragmentIndex_ < Buffer2::kMaxNumberOfFragments) {
                const uint64_t fragmentSize = buffer_->GetFragment(fragmentIndex_).size;
                if (offsetInFragment_ < fragmentSize && offset < fragmentSize - offsetInFragment_) {
                    return Buffer2View(buffer_, size, fragmentIndex_, offsetInFragment_ + offset);
                }
            }
        }
        return SliceAcrossFragments(offset, size);
    }

    // The view's first `count` bytes when they lie in its start fragment; null otherwise (or when
    // the view is shorter).
    T GetStartBytes(size_t count) const {
        if (count > size_ || buffer_ == nullptr || fragmentIndex_ >= Buffer2::kMaxNumberOfFragments) {
            return nullptr;
        }
        const BufferFragment& fragment = buffer_->GetFragment(fragmentIndex_);
        if (!fragment.IsInUse() || offsetInFragment_ > fragment.size || count > fragment.size - offsetInFragment_) {
            return nullptr;
        }
        return fragment.GetBytes() + offsetInFragment_;
    }

    BufferFragmentIterator GetFragmentIterator() const {
        if (buffer_ == nullptr || fragmentIndex_ >= Buffer2::kMaxNumberOfFragments ||
            !buffer_->GetFragment(fragmentIndex_).IsInUse()) {
            return BufferFragmentIterator();
        }
        return BufferFragmentIterator(buffer_, fragmentIndex_, offsetInFragment_, size_);
    }

    const Buffer2* GetBuffer() const { return buffer_; }
    size_t GetFragmentIndex() const { return fragmentIndex_; }
    size_t GetOffsetInFragment() const { return offsetInFragment_; }

private:
    template <typename>
    friend class Buffer2View;

    Buffer2View(const Buffer2* buffer, size_t size, size_t fragmentIndex, size_t offsetInFragment)
        : buffer_(buffer), size_(size), fragmentIndex_(fragmentIndex), offsetInFragment_(offsetInFragment) {}

    // Slice of what starts past the start fragment or reaches beyond the view.
    Buffer2View SliceAcrossFragments(size_t offset, size_t size) const;

    const Buffer2* buffer_ = nullptr;
    size_t size_ = 0;
    size_t fragmentIndex_ = 0;
    size_t offsetInFragment_ = 0;
};

}  // namespace memory
}  // namespace tavrin

#include "Common/Memory/Buffer2View-inl.h"
