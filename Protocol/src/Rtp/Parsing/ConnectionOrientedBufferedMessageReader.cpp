/*
 * Cuts a byte stream into length-prefixed packets, however the stream was split on arrival. Read
 * first completes the frame left over from earlier calls, then lets ReadFrames deliver the whole
 * frames in the remaining bytes, and keeps the tail in pending_. That order preserves the stream
 * order, and pending_ is the only state between calls.
 */
#include "Rtp/Parsing/ConnectionOrientedBufferedMessageReader.h"

#include "Common/Memory/Buffer2ViewAccessor.h"

#include <algorithm>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

ConnectionOrientedBufferedMessageReader::ConnectionOrientedBufferedMessageReader(
    std::shared_ptr<const ConnectionOrientedFrameHeaderReader> frameHeaderReader,
    std::shared_ptr<const ConnectionOrientedFramedPacketReader> framedPacketReader,
    std::shared_ptr<memory::BufferFactory> bufferFactory)
    : frameHeaderReader_(std::move(frameHeaderReader)),
      framedPacketReader_(std::move(framedPacketReader)),
      bufferFactory_(std::move(bufferFactory)) {}

void ConnectionOrientedBufferedMessageReader::Read(const memory::Buffer2View<const uint8_t*>& received,
                                                   const std::function<void(memory::Buffer2&& packet)>& onPacket) {
    using View = memory::Buffer2View<const uint8_t*>;
    View rest = received;
    if (pending_) {
        // Complete the pending frame first, taking from the bytes received only what it lacks.
        const View pending(*pending_);
        uint16_t length = 0;
        // Bytes still needed for the length field: 1 if a single byte is pending, 0 if the field
        // is complete, in which case the next branch works out the real number.
        size_t missing = ConnectionOrientedFrameHeaderReader::kLength - std::min(pending.GetSize(), size_t{2});
        if (frameHeaderReader_->TryRead(pending, &length)) {
            // Pending bytes 00 05 AA give a length of 5, so 2 + 5 - 3 = 4 bytes are missing.
            missing = ConnectionOrientedFrameHeaderReader::kLength + length - pending.GetSize();
        } else if (rest.GetSize() >= missing) {
            // The length field is split between two pieces, so it is joined in a small copy just
            // to read it. With 00 pending and 05 arriving, missing grows from 1 to 6.
            const memory::Buffer2 header = Copy(pending, rest.Slice(0, missing));
            frameHeaderReader_->TryRead(View(header), &length);
            missing += length;
        }
        const size_t taken = std::min(missing, rest.GetSize());
        // Copy fills a new buffer before the assignment releases the old one, which the pending
        // view still points into. The view must not be used after this line.
        pending_ = Copy(pending, rest.Slice(0, taken));
        rest = rest.Slice(taken, rest.GetSize() - taken);
        // Still unfinished, and everything received is now in pending_.
        if (taken < missing) {
            return;
        }
        // pending_ holds exactly one whole frame here, as no more than the missing bytes were
        // taken.
        ReadFrames(View(*pending_), onPacket);
        pending_.reset();
    }
    const size_t read = ReadFrames(rest, onPacket);
    if (read < rest.GetSize()) {
        pending_ = Copy(rest.Slice(read, rest.GetSize() - read), View());
    }
}

size_t ConnectionOrientedBufferedMessageReader::ReadFrames(
    const memory::Buffer2View<const uint8_t*>& view,
    const std::function<void(memory::Buffer2&& packet)>& onPacket) const {
    size_t offset = 0;
    uint16_t length = 0;
    // Stops at a cut length field or a cut packet. The offset moves only past whole frames, so the
    // length field of a cut frame stays with its tail: 00 01 AA 00 03 BB returns 3 and leaves 00
    // 03 BB.
    while (frameHeaderReader_->TryRead(view.Slice(offset, view.GetSize() - offset), &length)) {
        const size_t start = offset + ConnectionOrientedFrameHeaderReader::kLength;
        memory::Buffer2 packet;
        if (!framedPacketReader_->TryRead(view.Slice(start, view.GetSize() - start), length, &packet)) {
            break;
        }
        offset = start + length;
        if (length != 0) {
            onPacket(std::move(packet));
        }
    }
    return offset;
}

memory::Buffer2 ConnectionOrientedBufferedMessageReader::Copy(const memory::Buffer2View<const uint8_t*>& first,
                                                              const memory::Buffer2View<const uint8_t*>& second) const {
    const size_t size = first.GetSize() + second.GetSize();
    memory::Buffer2 copy =
        bufferFactory_->CreateBuffer2ForOverwrite(size, bufferFactory_->CalculateBufferCapacity(size));
    // Both parts are written through one pointer, which needs the new buffer's first fragment to
    // hold the full size.
    uint8_t* bytes = copy.GetFragment(0).GetBytes();
    memory::Buffer2ViewAccessor::ReadBytes(first, bytes, 0, first.GetSize());
    memory::Buffer2ViewAccessor::ReadBytes(second, bytes + first.GetSize(), 0, second.GetSize());
    return copy;
}

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
