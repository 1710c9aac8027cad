/*
 * Copies bytes between flat memory and views whose bytes may lie in several fragments, and turns a
 * scattered view into one block when needed. Flat reads and writes that cross fragments share one
 * walk, ForEachPieceOfRange, and fail if the view ends too early. View-to-view writes loop over
 * the source fragments and hand each to a flat write at a growing offset. The copying is done with
 * memcpy, so source and destination must not overlap.
 */
#include "Common/Memory/Buffer2ViewAccessor.h"

#include "Common/System/Checks.h"

#include <algorithm>
#include <cstring>

namespace tavrin {
namespace memory {
namespace {

// Hands visit(piece, done, count) the size bytes at offset of the view, one piece per fragment they
// cross, in order (done: the bytes handed before this piece); returns how many lay past the view.
template <typename T, typename Visit>
size_t ForEachPieceOfRange(const Buffer2View<T>& view, size_t offset, size_t size, Visit&& visit) {
    // With fragments of 4 and 8 bytes, offset 3 and size 5, the first piece has 1 byte (done 0)
    // and the second has 4 (done 1), and the result is 0.
    auto iterator = view.GetFragmentIterator();
    size_t leftToSkip = offset;
    size_t left = size;
    for (;;) {
        const auto info = iterator.GetFragmentInfo();
        // A fragment that lies wholly before the offset is passed over without a visit.
        if (leftToSkip < info.size) {
            const size_t count = std::min<size_t>(left, info.size - leftToSkip);
            visit(info.data + leftToSkip, size - left, count);
            left -= count;
        }
        if (left == 0) {
            return 0;
        }
        // After a fragment that was visited this reaches 0, so later pieces start at the first
        // byte of their fragment.
        leftToSkip -= std::min<size_t>(leftToSkip, info.size);
        if (!iterator.HasNext()) {
            return left;
        }
        iterator = iterator.GetNext();
    }
}

}  // namespace

// Gives null both for a view over several fragments, which also asserts, and for an empty one;
// size, which may be null, is 0 in both cases.
uint8_t* Buffer2ViewAccessor::GetPointer(const Buffer2View<uint8_t*>& view, size_t* size) {
    if (!view.IsContiguous()) {
        TAVRIN_DEBUG_ASSERT(false, "Calling GetPointer on a non-contiguous buffer view");
        if (size != nullptr) {
            *size = 0;
        }
        return nullptr;
    }
    if (size != nullptr) {
        *size = view.GetSize();
    }
    if (view.GetSize() == 0) {
        return nullptr;
    }
    return view.GetFragmentIterator().GetFragmentInfo().data;
}

Buffer2 Buffer2ViewAccessor::EnsureContiguous(const std::shared_ptr<const BufferFactory>& factory,
                                              const Buffer2View<const uint8_t*>& view) {
    if (view.IsContiguous()) {
        return Buffer2(view);
    }
    // Bytes are copied only for a scattered view; a contiguous one is wrapped directly above.
    return CopyToNewBuffer(factory, view);
}

Buffer2 Buffer2ViewAccessor::CopyToNewBuffer(const std::shared_ptr<const BufferFactory>& factory,
                                             const Buffer2View<const uint8_t*>& view) {
    // The first view.GetSize() bytes of this block are not zeroed, so the write below must cover
    // them all before the buffer is handed out.
    Buffer2 copy = factory->CreateBuffer2ForOverwrite(view.GetSize(), factory->CalculateBufferCapacity(view.GetSize()));
    WriteBytes(Buffer2View<uint8_t*>(copy), view);
    return copy;
}

void Buffer2ViewAccessor::WriteBytesAcrossFragments(const Buffer2View<uint8_t*>& destination, size_t offset,
                                                    const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    const size_t left = ForEachPieceOfRange(
        destination, offset, size,
        [bytes](uint8_t* piece, size_t done, size_t count) { std::memcpy(piece, bytes + done, count); });
    // The pieces that did fit have already been written when this failure is raised.
    if (left != 0) {
        TAVRIN_FAIL("Unable to write [" << left << "] of [" << size << "]");
    }
}

void Buffer2ViewAccessor::ReadBytesAcrossFragments(const Buffer2View<const uint8_t*>& source, void* data, size_t offset,
                                                   size_t size) {
    auto* bytes = static_cast<uint8_t*>(data);
    const size_t left = ForEachPieceOfRange(
        source, offset, size,
        [bytes](const uint8_t* piece, size_t done, size_t count) { std::memcpy(bytes + done, piece, count); });
    if (left != 0) {
        TAVRIN_FAIL("Unable to read [" << left << "] of [" << size << "]");
    }
}

void Buffer2ViewAccessor::WriteBytes(const Buffer2View<uint8_t*>& destination,
                                     const Buffer2View<const uint8_t*>& source) {
    if (source.GetSize() == 0) {
        return;
    }
    auto iterator = source.GetFragmentIterator();
    size_t written = 0;
    for (;;) {
        const auto info = iterator.GetFragmentInfo();
        WriteBytes(destination, written, info.data, info.size);
        // The running total is the next destination offset: source fragments of 3 and 5 bytes go
        // to offsets 0 and 3. The two sides may be split at different places.
        written += info.size;
        if (!iterator.HasNext()) {
            return;
        }
        iterator = iterator.GetNext();
    }
}

void Buffer2ViewAccessor::WriteBytes(const Buffer2View<uint8_t*>& destination,
                                     const Buffer2View<const uint8_t*>& source, size_t size) {
    WriteBytes(destination, source.Slice(0, size));
}

void Buffer2ViewAccessor::WriteBytes(const Buffer2View<uint8_t*>& destination, size_t destinationOffset,
                                     const Buffer2View<const uint8_t*>& source) {
    // An offset past the end leaves 0 bytes available instead of a wrapped, huge count: size 10
    // with offset 12 gives 0, with offset 4 it gives 6.
    const size_t available = destination.GetSize() >= destinationOffset ? destination.GetSize() - destinationOffset : 0;
    WriteBytes(destination.Slice(destinationOffset, available), source);
}

void Buffer2ViewAccessor::WriteBytes(const Buffer2View<uint8_t*>& destination, size_t destinationOffset,
                                     const Buffer2View<const uint8_t*>& source, size_t sourceOffset, size_t size) {
    // This is the length of the destination slice; how much is copied is set by the source slice.
    const size_t available = destination.GetSize() >= destinationOffset ? destination.GetSize() - destinationOffset : 0;
    WriteBytes(destination.Slice(destinationOffset, available), source.Slice(sourceOffset, size));
}

}  // namespace memory
}  // namespace tavrin
