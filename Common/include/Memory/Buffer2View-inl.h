/*
 * Turns byte offsets into a fragment slot and an offset inside it. The constructor and the slow
 * path of Slice check the offset, then walk with AdvanceBy, while iterators step one slot at a
 * time. Out-of-range requests are reported through Buffer2ViewChecks and cut short.
 */
#pragma once

// Out-of-line members of Buffer2View; included by Buffer2View.h only.

namespace tavrin {
namespace memory {

template <typename T>
Buffer2View<T>::Buffer2View(const Buffer2& buffer, size_t offset, size_t size)
    : buffer_(&buffer), size_(buffer.GetTotalSize()) {
    const size_t total = size_;
    if (offset > total) {
        Buffer2ViewChecks::WarnOffsetBeyondTotal(offset, total);
        size_ = 0;
        return;
    }
    // AdvanceBy clamps against size_, so it must still hold the whole total here; the requested
    // size is stored afterwards.
    AdvanceBy(offset, &fragmentIndex_, &offsetInFragment_);
    // The subtraction cannot wrap, as offset <= total; offset + size could. Total 10, offset 4,
    // size 9 leaves 6 bytes.
    if (size > total - offset) {
        Buffer2ViewChecks::WarnSizeBeyondTotal(offset, size, total);
        size_ = total - offset;
    } else {
        size_ = size;
    }
}

template <typename T>
void Buffer2View<T>::AdvanceBy(size_t count, size_t* fragmentIndex, size_t* fragmentOffset) const {
    if (count > size_) {
        Buffer2ViewChecks::WarnAdvanceBeyondSize(count, size_);
        count = size_;
    }
    size_t index = fragmentIndex_;
    size_t offset = offsetInFragment_;
    while (count > 0 && index < Buffer2::kMaxNumberOfFragments) {
        const uint64_t fragmentSize = buffer_->GetFragment(index).size;
        const uint64_t left = fragmentSize > offset ? fragmentSize - offset : 0;
        if (count < left) {
            offset += count;
            break;
        }
        // A count equal to left lands on the next slot: from the start of fragments of 4 and 6
        // bytes, 4 gives slot 1, offset 0.
        count -= left;
        ++index;
        offset = 0;
    }
    *fragmentIndex = index;
    *fragmentOffset = offset;
}

template <typename T>
Buffer2View<T> Buffer2View<T>::SliceAcrossFragments(size_t offset, size_t size) const {
    if (offset > size_) {
        Buffer2ViewChecks::WarnSliceOffsetBeyondSize(offset, size_);
        return Buffer2View();
    }
    const size_t available = size_ - offset;
    if (size > available) {
        Buffer2ViewChecks::WarnSliceSizeBeyondAvailable(size, offset, available);
        size = available;
    }
    size_t fragmentIndex = 0;
    size_t offsetInFragment = 0;
    AdvanceBy(offset, &fragmentIndex, &offsetInFragment);
    return Buffer2View(buffer_, size, fragmentIndex, offsetInFragment);
}

template <typename T>
typename Buffer2View<T>::BufferFragmentIterator Buffer2View<T>::BufferFragmentIterator::GetNext() const {
    // The slot test must come first: the end iterator has a null buffer, which
    // BytesInCurrentFragment would dereference.
    if (fragmentIndex_ + 1 >= Buffer2::kMaxNumberOfFragments || remaining_ <= BytesInCurrentFragment()) {
        Buffer2ViewChecks::WarnIteratorPastEnd();
        return BufferFragmentIterator();
    }
    return BufferFragmentIterator(buffer_, fragmentIndex_ + 1, 0, remaining_ - BytesInCurrentFragment());
}

}  // namespace memory
}  // namespace tavrin
