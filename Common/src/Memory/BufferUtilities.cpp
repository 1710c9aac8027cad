/*
 * Creates, copies, searches, compares and prints buffers, whether they come as an IBuffer or as a
 * Buffer2View. Since the bytes may be scattered, the IBuffer functions keep a small state across
 * the callbacks of Visit, and the view functions do the same over fragment pieces. That state
 * counts what is still to skip or wanted, so segments must arrive in order. Copies and comparisons
 * check that the requested length was really available. Comparisons tell equal from different but
 * give no order.
 */
#include "Common/Memory/BufferUtilities.h"

#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/System/Checks.h"
#include "Common/System/Uint24_t.h"
#include "Common/System/Uint48_t.h"

#include <openssl/crypto.h>

#include <algorithm>

namespace tavrin {
namespace memory {
namespace {

constexpr uint8_t kLineFeed = 0x0A;
// Signed because GetLine compares it with the result of GetInt8.
constexpr int8_t kCarriageReturn = 0x0D;

// Gives the bytes of a copy back to the allocator it came from.
class AllocatorDeleter {
public:
    // The length is kept because deallocate must be given the same count that was passed to
    // allocate.
    AllocatorDeleter(std::allocator<uint8_t> allocator, size_t length) : allocator_(allocator), length_(length) {}

    void operator()(uint8_t* data) { allocator_.deallocate(data, length_); }

private:
    std::allocator<uint8_t> allocator_;
    size_t length_;
};

}  // namespace

std::shared_ptr<Buffer> BufferUtilities::CreateBufferWithData(const std::shared_ptr<const BufferFactory>& factory,
                                                              const std::shared_ptr<const IBuffer>& buffer) {
    const size_t size = buffer->GetSize();
    // Every byte is copied in, or the copy fails and the buffer is dropped.
    auto result = factory->CreateBufferForOverwrite(size, factory->CalculateBufferCapacity(size));
    // An empty buffer has capacity 0 and thus no block, so there is no address to copy to.
    if (size != 0) {
        CopyIBuffer(result->GetDirectPointer()->GetPointer(), 0, buffer, 0, size);
    }
    return result;
}

std::shared_ptr<Buffer> BufferUtilities::CreateBufferWithData(const std::shared_ptr<const BufferFactory>& factory,
                                                              const std::string& text) {
    auto result = factory->CreateBufferForOverwrite(text.size(), factory->CalculateBufferCapacity(text.size()));
    result->CopyDataToBuffer(0, text.data(), text.size());
    result->SetSize(text.size());
    return result;
}

// Returns the buffer's own memory when the range is available in one piece, and otherwise a flat
// copy that the returned pointer keeps alive. Changes made later to the buffer show through in the
// first case but not in the second.
std::shared_ptr<const DirectPointer> BufferUtilities::GetDirectPointerOrAllocateCopy(
    const std::shared_ptr<const IBuffer>& buffer, std::allocator<uint8_t> allocator, size_t offset, size_t length) {
    std::shared_ptr<const DirectPointer> direct = buffer->GetDirectPointer(offset, length);
    // A missing pointer is no problem for length 0, so no copy is allocated then.
    if (direct->HasData() || length == 0) {
        return direct;
    }
    std::shared_ptr<uint8_t> copy(allocator.allocate(length), AllocatorDeleter(allocator, length));
    CopyIBuffer(copy.get(), 0, buffer, offset, length);
    // The copy starts with the requested range, so its offset is 0 whatever offset the caller
    // gave.
    return std::make_shared<DirectPointer>(copy, 0, length);
}

std::shared_ptr<const DirectPointer> BufferUtilities::GetDirectPointerOrAllocateCopy(
    const std::shared_ptr<const IBuffer>& buffer, size_t offset, size_t length) {
    return GetDirectPointerOrAllocateCopy(buffer, std::allocator<uint8_t>(), offset, length);
}

void BufferUtilities::BufferToStream(std::ostream* stream, const std::shared_ptr<const IBuffer>& buffer) {
    TAVRIN_CHECK(buffer != nullptr, "Can not serialize a null buffer to a stream");
    buffer->Visit([stream](const uint8_t* data, size_t length) {
        stream->write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(length));
    });
}

std::string BufferUtilities::BufferToString(const std::shared_ptr<const IBuffer>& buffer) {
    std::string text;
    // Reserving the full size up front spares the string from growing while the segments are
    // appended.
    text.reserve(buffer->GetSize());
    buffer->Visit(
        [&text](const uint8_t* data, size_t length) { text.append(reinterpret_cast<const char*>(data), length); });
    return text;
}

// The order of the checks matters: once offset <= bufferSize holds, the subtraction in the second
// cannot wrap, and no sum of offset and length is needed that could overflow.
void BufferUtilities::AssertBufferOffset(size_t bufferSize, size_t offset, size_t length) {
    TAVRIN_CHECK(offset <= bufferSize,
                 "The offset [" << offset << "] should be <= than bufferSize [" << bufferSize << "]");
    TAVRIN_CHECK(length <= bufferSize - offset,
                 "The length [" << length << "] should be <= than size after offset [" << bufferSize - offset << "]");
}

// The destination must have room for length bytes after destinationOffset; nothing here can check
// that. With segments of 4, 4 and 4 bytes, offset 5 and length 6, the first segment is skipped,
// the second gives 3 bytes and the third gives 3.
void BufferUtilities::CopyIBuffer(uint8_t* destination, size_t destinationOffset,
                                  const std::shared_ptr<const IBuffer>& buffer, size_t offset, size_t length) {
    struct State {
        uint8_t* write;
        size_t toSkip;
        size_t wanted;
    } state{destination + destinationOffset, offset, length};
    buffer->Visit([&state](const uint8_t* data, size_t size) {
        // The segment ends before the range begins, or exactly where it begins, so it just uses up
        // part of the skip.
        if (state.toSkip >= size) {
            state.toSkip -= size;
            return;
        }
        // Once wanted is 0 the count is 0 too, so later segments pass through without effect.
        const size_t count = std::min(state.wanted, size - state.toSkip);
        if (count != 0) {
            std::memcpy(state.write, data + state.toSkip, count);
        }
        state.write += count;
        state.toSkip = 0;
        state.wanted -= count;
    });
    // A range that runs past the buffer is noticed only here, after the available bytes have been
    // copied.
    TAVRIN_CHECK(state.wanted == 0, "Failed to copy requested amount of data. Expected length ["
                                        << length << "], copied length [" << length - state.wanted << "]");
}

// Splits off the first line without its line ending and puts what follows in rest. For "ab\r\ncd"
// the line feed is at 3, so the line is first "ab\r" and then "ab", and rest is "cd". Without a
// line feed the whole buffer is the line and rest is empty.
std::shared_ptr<const IBuffer> BufferUtilities::GetLine(const std::shared_ptr<const IBuffer>& buffer,
                                                        std::shared_ptr<const IBuffer>* rest) {
    const size_t lineFeed = Find(buffer, kLineFeed, 0);
    std::shared_ptr<const IBuffer> line;
    if (lineFeed == kNotFound) {
        line = buffer;
        *rest = buffer->Slice(buffer->GetSize(), 0);
    } else {
        // The slice stops before the line feed, which ends up in neither part; if it was the last
        // byte, rest is a slice of length 0.
        line = buffer->Slice(0, lineFeed);
        // rest may be the very pointer passed as buffer: buffer is not read after this.
        *rest = lineFeed + 1 == buffer->GetSize() ? buffer->Slice(lineFeed, 0) : buffer->Slice(lineFeed + 1);
    }
    const size_t size = line->GetSize();
    // The size test comes first so that no byte of an empty line is read; a line of one byte stays
    // as it is.
    if (size >= 2 && line->GetInt8(size - 1) == kCarriageReturn) {
        line = line->Slice(0, size - 1);
    }
    return line;
}

// Returns the position counted from the start of buffer, not from offset, or kNotFound. With
// offset 4, segments of 3 and 5 bytes and a match at index 2 of the second, the result is 4 + 3 +
// 2 = 9.
size_t BufferUtilities::Find(const std::shared_ptr<const IBuffer>& buffer, uint8_t value, size_t offset) {
    const std::shared_ptr<const IBuffer> searched = offset == 0 ? buffer : buffer->Slice(offset);
    struct State {
        size_t result;
        size_t position;
        uint8_t value;
    } state{kNotFound, offset, value};
    searched->Visit([&state](const uint8_t* data, size_t length) {
        // Visit has no way to stop early, so segments after the first match are ignored here;
        // otherwise a later match would replace it.
        if (state.result != kNotFound || length == 0) {
            return;
        }
        const void* found = std::memchr(data, state.value, length);
        if (found != nullptr) {
            state.result = state.position + static_cast<size_t>(static_cast<const uint8_t*>(found) - data);
        } else {
            state.position += length;
        }
    });
    return state.result;
}

// Returns 0 if the first length bytes match and another value if they differ; the sign says
// nothing about order. Bytes of the buffer beyond length are not looked at.
int BufferUtilities::CompareIBuffer(const std::shared_ptr<const IBuffer>& buffer, const void* data, size_t length) {
    const size_t size = buffer->GetSize();
    TAVRIN_CHECK(size >= length,
                 "Unable to compare length [" << length << "] of an IBuffer that only has a size of [" << size << "].");
    struct State {
        const uint8_t* read;
        size_t wanted;
        int result;
    } state{static_cast<const uint8_t*>(data), length, 0};
    // Every chunk is compared, whatever the earlier ones gave: no early exit reveals where bytes differ.
    buffer->Visit([&state](const uint8_t* segment, size_t segmentLength) {
        const size_t count = std::min(state.wanted, segmentLength);
        if (count != 0) {
            // OR keeps a difference found in an earlier segment when a later one matches.
            state.result |= CRYPTO_memcmp(segment, state.read, count);
        }
        state.read += count;
        state.wanted -= count;
    });
    return state.result;
}

// Reads a big-endian number and stores it at value in the machine's own form. The caller must
// provide storage of the type that belongs to length, such as a Uint24_t for 3.
void BufferUtilities::GetUnsignedValue(const Buffer2View<const uint8_t*>& view, size_t offset, size_t length,
                                       void* value) {
    // This also keeps the read below within the 8 bytes of the local array.
    TAVRIN_CHECK(length == 1 || length == 2 || length == 3 || length == 4 || length == 6 || length == 8,
                 "GetUnsignedValue cannot be called with length [" << length << "]");
    uint8_t bytes[8];
    Buffer2ViewAccessor::ReadBytes(view, bytes, offset, length);
    uint64_t number = 0;
    for (size_t i = 0; i < length; ++i) {
        // Each step moves the earlier bytes up by one place: 01 02 03 becomes 0x01, 0x0102 and
        // then 0x010203, which is 66051.
        number = number << 8 | bytes[i];
    }
    // Narrowing to the exact type before copying puts the right bytes first on any byte order, and
    // memcpy makes no demand on the alignment of value.
    switch (length) {
        case 1: {
            const auto typed = static_cast<uint8_t>(number);
            std::memcpy(value, &typed, sizeof(typed));
            break;
        }
        case 2: {
            const auto typed = static_cast<uint16_t>(number);
            std::memcpy(value, &typed, sizeof(typed));
            break;
        }
        case 3: {
            const system::Uint24_t typed(static_cast<uint32_t>(number));
            std::memcpy(value, &typed, sizeof(typed));
            break;
        }
        case 4: {
            const auto typed = static_cast<uint32_t>(number);
            std::memcpy(value, &typed, sizeof(typed));
            break;
        }
        case 6: {
            const system::Uint48_t typed(number);
            std::memcpy(value, &typed, sizeof(typed));
            break;
        }
        // The check at the top leaves only length 8 for this branch.
        default:
            std::memcpy(value, &number, sizeof(number));
            break;
    }
}

Buffer2 BufferUtilities::CreateBuffer2WithData(const std::shared_ptr<const BufferFactory>& factory, const void* data,
                                               size_t length) {
    // The bytes are left unzeroed because the write that follows fills exactly length of them.
    Buffer2 buffer = factory->CreateBuffer2ForOverwrite(length, factory->CalculateBufferCapacity(length));
    Buffer2ViewAccessor::WriteBytes(Buffer2View<uint8_t*>(buffer), 0, data, length);
    return buffer;
}

void BufferUtilities::Buffer2ViewToStream(std::ostream* stream, const Buffer2View<const uint8_t*>& view) {
    ForEachPiece(view, [stream](const uint8_t* data, size_t length) {
        stream->write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(length));
    });
}

std::string BufferUtilities::Buffer2ViewToString(const Buffer2View<const uint8_t*>& view) {
    std::string text;
    text.reserve(view.GetSize());
    ForEachPiece(view, [&text](const uint8_t* data, size_t length) {
        text.append(reinterpret_cast<const char*>(data), length);
    });
    return text;
}

// Clears length bytes starting at offset, fragment by fragment; bytes of the view outside that
// slice keep their values.
void BufferUtilities::ZeroFillBuffer2View(const Buffer2View<uint8_t*>& view, size_t offset, size_t length) {
    ForEachPiece(view.Slice(offset, length), [](uint8_t* data, size_t size) {
        if (size != 0) {
            std::memset(data, 0, size);
        }
    });
}

void BufferUtilities::ZeroFillBuffer2View(const Buffer2View<uint8_t*>& view, size_t length) {
    ZeroFillBuffer2View(view, 0, length);
}

// Works like CompareIBuffer, but over the pieces of a view: 0 means equal, and each piece is
// visited even after a difference.
int BufferUtilities::CompareBuffer2View(const Buffer2View<const uint8_t*>& view, const void* data, size_t length) {
    TAVRIN_CHECK(view.GetSize() >= length, "Unable to compare length ["
                                               << length << "] of a Buffer2View that only has a size of ["
                                               << view.GetSize() << "].");
    const auto* read = static_cast<const uint8_t*>(data);
    size_t wanted = length;
    int result = 0;
    ForEachPiece(view, [&](const uint8_t* piece, size_t pieceLength) {
        const size_t count = std::min(wanted, pieceLength);
        if (count != 0) {
            result |= CRYPTO_memcmp(piece, read, count);
        }
        read += count;
        wanted -= count;
    });
    return result;
}

// The two views may be split at different places. With pieces of 4 and 6 against 7 and 3 and a
// length of 10, the chunks compared are 4, 3 and 3 bytes long.
int BufferUtilities::CompareBuffer2View(const Buffer2View<const uint8_t*>& first,
                                        const Buffer2View<const uint8_t*>& second, size_t length) {
    TAVRIN_CHECK(first.GetSize() >= length, "Unable to compare length ["
                                                << length << "] of a Buffer2View that only has a size of ["
                                                << first.GetSize() << "].");
    TAVRIN_CHECK(second.GetSize() >= length, "Unable to compare length ["
                                                 << length << "] of a Buffer2View that only has a size of ["
                                                 << second.GetSize() << "].");
    // Leaves before the iterators are made, as there may be no fragment to ask for when nothing is
    // compared.
    if (length == 0) {
        return 0;
    }
    // Walks both views at once in chunks that lie inside one piece of each.
    auto firstPieces = first.GetFragmentIterator();
    auto secondPieces = second.GetFragmentIterator();
    auto a = firstPieces.GetFragmentInfo();
    auto b = secondPieces.GetFragmentInfo();
    size_t remaining = length;
    int result = 0;
    for (;;) {
        const size_t count = std::min<size_t>({a.size, b.size, remaining});
        if (count != 0) {
            result |= CRYPTO_memcmp(a.data, b.data, count);
            a = {a.data + count, a.size - count};
            b = {b.data + count, b.size - count};
            remaining -= count;
        }
        // Tested before moving on, so neither iterator is advanced beyond the last piece that is
        // needed.
        if (remaining == 0) {
            break;
        }
        // One side moves on per round. If both pieces ran out together, the next round compares 0
        // bytes and then advances the second side.
        if (a.size == 0) {
            if (!firstPieces.HasNext()) {
                break;
            }
            firstPieces = firstPieces.GetNext();
            a = firstPieces.GetFragmentInfo();
        } else if (b.size == 0) {
            if (!secondPieces.HasNext()) {
                break;
            }
            secondPieces = secondPieces.GetNext();
            b = secondPieces.GetFragmentInfo();
        }
    }
    // If a view ran out of pieces early while the bytes so far matched, result would be 0 and look
    // like equality, so that case fails instead.
    TAVRIN_CHECK(result != 0 || remaining == 0, "We shouldn't be exiting this method unless the return value ["
                                                    << result << "] is not 0 or the remaining length [" << remaining
                                                    << "] is 0.");
    return result;
}

}  // namespace memory
}  // namespace tavrin
