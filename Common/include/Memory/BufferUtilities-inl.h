/*
 * Walks bytes scattered over several pieces, either handing each piece to a visitor or gathering
 * them into a string or a caller's block. The two gathering functions step a segment iterator
 * while counting down the bytes still wanted, and stop when none are wanted or the pieces run out.
 */
#pragma once

// Inline members of BufferUtilities; included by BufferUtilities.h only.

namespace tavrin {
namespace memory {

template <typename T, typename Visitor>
void BufferUtilities::ForEachPiece(const Buffer2View<T>& view, Visitor&& visitor) {
    // The loop visits before it asks for a next piece, so without this return an empty view would
    // still reach the visitor once.
    if (view.GetSize() == 0) {
        return;
    }
    auto iterator = view.GetFragmentIterator();
    for (;;) {
        const auto info = iterator.GetFragmentInfo();
        visitor(info.data, static_cast<size_t>(info.size));
        if (!iterator.HasNext()) {
            return;
        }
        iterator = iterator.GetNext();
    }
}

inline std::string BufferUtilities::BufferIteratorToString(const BufferIterator<const uint8_t*>& iterator) {
    std::string text;
    text.reserve(iterator.GetBytesLeft());
    auto pieces = iterator.GetCurrentSegmentIterator();
    size_t wanted = iterator.GetBytesLeft();
    while (wanted > 0 && pieces.GetRemaining() > 0) {
        // A piece may be longer than what is wanted: with 5 bytes wanted and a piece of 8, only 5
        // are appended.
        const size_t count = std::min(pieces.GetPieceLength(), wanted);
        text.append(reinterpret_cast<const char*>(pieces.GetPiecePointer()), count);
        wanted -= count;
        pieces.MoveToNextPiece();
    }
    return text;
}

inline void BufferUtilities::CopyBufferIterator(void* destination, const BufferIterator<const uint8_t*>& iterator,
                                                size_t offset, size_t length) {
    auto pieces = iterator.GetCurrentSegmentIterator();
    const size_t left = iterator.GetBytesLeft();
    // Must come before the next check, where left - offset would wrap round for a larger offset.
    TAVRIN_CHECK(left >= offset, "The buffer iterator has [" << left << "] bytes left which is less than the offset ["
                                                             << offset << "] required");
    TAVRIN_CHECK(left - offset >= length, "The buffer iterator has ["
                                              << left - offset << "] bytes left which is less than required [" << length
                                              << "]");
    auto* out = static_cast<uint8_t*>(destination);
    size_t toSkip = offset;
    size_t wanted = length;
    // Empty segments inside the range give pieces of length 0; the walk steps over them.
    while (wanted > 0 && pieces.GetRemaining() > 0) {
        // With pieces of 4 and 6 bytes, offset 5 and length 3, the first piece is passed over
        // whole and leaves toSkip at 1; the second then gives its bytes 1 to 3.
        const size_t skipped = std::min(pieces.GetPieceLength(), toSkip);
        if (pieces.GetPieceLength() > toSkip) {
            const size_t count = std::min(pieces.GetPieceLength() - skipped, wanted);
            std::memcpy(out, pieces.GetPiecePointer() + skipped, count);
            out += count;
            wanted -= count;
        }
        toSkip -= skipped;
        pieces.MoveToNextPiece();
    }
}

}  // namespace memory
}  // namespace tavrin
