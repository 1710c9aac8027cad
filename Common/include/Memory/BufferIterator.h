#pragma once

#include "Common/Memory/BufferSegment.h"
#include "Common/System/Checks.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace tavrin {
namespace memory {

// A read position over the segments of a buffer: `size` bytes from the first byte of the first
// segment, of which `position` lie before the current byte.
template <typename T>
class BufferIterator {
public:
    using Segments = std::vector<BufferSegment<T>>;

    // The pieces of the segments from the iterator's position on.
    class BufferSegmentIterator {
    public:
        static constexpr BufferSegment<T> kNullSegment{0, nullptr};

        BufferSegmentIterator(size_t remaining, size_t pieceLength, T piecePointer,
                              typename Segments::const_iterator current, typename Segments::const_iterator end)
            : remaining_(remaining),
              pieceLength_(pieceLength),
              piecePointer_(piecePointer),
              current_(current),
              end_(end) {}

        // The null segment iterator: no piece.
        static BufferSegmentIterator Null(typename Segments::const_iterator end) {
            return BufferSegmentIterator(0, 0, kNullSegment.data, end, end);
        }

        size_t GetRemaining() const { return remaining_; }
        size_t GetPieceLength() const { return pieceLength_; }
        T GetPiecePointer() const { return piecePointer_; }

        // Moves to the next piece; becomes the null segment iterator after the last one.
        void MoveToNextPiece() {
            if (current_ == end_ || remaining_ <= pieceLength_) {
                *this = Null(end_);
                return;
            }
            remaining_ -= pieceLength_;
            ++current_;
            const BufferSegment<T>& segment = current_ == end_ ? kNullSegment : *current_;
            pieceLength_ = std::min(segment.length, remaining_);
            piecePointer_ = segment.data;
        }

    private:
        size_t remaining_;
        size_t pieceLength_;
        T piecePointer_;
        typename Segments::const_iterator current_;
        typename Segments::const_iterator end_;
    };

    // The segments must hold at least size bytes.
    BufferIterator(Segments segments, size_t size)
        : segments_(std::move(segments)), size_(size), currentSegment_(segments_.begin()) {
        size_t held = 0;
        for (const auto& segment : segments_) {
            held += segment.length;
        }
        TAVRIN_CHECK(held >= size,
                     "Buffer iterator segments hold [" << held << "] bytes, fewer than its size [" << size << "]");
        SkipEmptySegments();
    }

    BufferIterator(const BufferIterator& other) { *this = other; }
    BufferIterator& operator=(const BufferIterator& other) {
        if (this != &other) {
            segments_ = other.segments_;
            size_ = other.size_;
            position_ = other.position_;
            currentSegment_ = segments_.begin() + (other.currentSegment_ - other.segments_.begin());
            segmentOffset_ = other.segmentOffset_;
        }
        return *this;
    }

    size_t GetSize() const { return size_; }
    size_t GetPosition() const { return position_; }
    size_t GetBytesLeft() const { return size_ - position_; }

    BufferSegmentIterator GetCurrentSegmentIterator() const {
        if (currentSegment_ == segments_.end()) {
            TAVRIN_DEBUG_ASSERT(false, "Attempting to access current segment when segment iterator is pointing to end");
            return BufferSegmentIterator::Null(segments_.end());
        }
        const size_t remaining = size_ - position_;
        return BufferSegmentIterator(remaining, std::min(currentSegment_->length - segmentOffset_, remaining),
                                     currentSegment_->data + segmentOffset_, currentSegment_, segments_.end());
    }

    // Moves the position count bytes on (at most to the end).
    void Advance(size_t count) {
        TAVRIN_CHECK(count <= size_ - position_, "Cannot advance a buffer iterator by [" << count << "] bytes with ["
                                                                                         << size_ - position_
                                                                                         << "] bytes left");
        position_ += count;
        while (count > 0) {
            const size_t inSegment = std::min(count, currentSegment_->length - segmentOffset_);
            segmentOffset_ += inSegment;
            count -= inSegment;
            SkipEmptySegments();
        }
    }

private:
    // Keeps the current segment at one that holds the byte at the position.
    void SkipEmptySegments() {
        while (currentSegment_ != segments_.end() && segmentOffset_ == currentSegment_->length && position_ < size_) {
            ++currentSegment_;
            segmentOffset_ = 0;
        }
    }

    Segments segments_;
    size_t size_;
    size_t position_ = 0;
    typename Segments::const_iterator currentSegment_;
    size_t segmentOffset_ = 0;
};

}  // namespace memory
}  // namespace tavrin
