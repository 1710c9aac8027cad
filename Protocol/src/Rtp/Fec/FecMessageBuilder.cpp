#include "Rtp/Fec/FecMessageBuilder.h"

#include "Rtp/Fec/FecMessageWriter.h"

#include "Common/Memory/Buffer2View.h"
#include "Common/System/Checks.h"
#include "Rtp/Fec/FecHeaderReader.h"
#include "Rtp/Fec/FecXor.h"

#include <algorithm>

#include <cstring>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {

memory::Buffer2 FecMessageBuilder::CreateZeroedBuffer(size_t size) const {
    // The factory zeroes the bytes it hands out. Room is left in front for the headers, which the
    // writer can then put there instead of copying the data into a buffer of their own.
    const size_t total = FecMessageWriter::kFrontRoom + size;
    memory::Buffer2 buffer = bufferFactory_->CreateBuffer2(total, bufferFactory_->CalculateBufferCapacity(total));
    const memory::BufferFragment& whole = buffer.GetFragment(0);
    TAVRIN_CHECK(whole.size == total, "Buffer factory returned non-contiguous buffer");
    if (size == 0) {
        return memory::Buffer2();
    }
    return memory::Buffer2(
        memory::BufferFragment(whole.data, whole.capacity, size, whole.offset + FecMessageWriter::kFrontRoom));
}

void FecMessageBuilder::XorInto(const memory::Buffer2& data, uint8_t* destination, size_t size) const {
    const memory::Buffer2View<const uint8_t*> view(data);
    FecXor::XorInto(destination, view, std::min<size_t>(view.GetSize(), size));
}

bool FecMessageBuilder::Finish(const uint8_t (&bits)[HeaderRecoveryBitStream::kSize], memory::Buffer2&& level0Payload,
                               uint64_t sequenceNumberBase, bool longMask, FecLevel0HeaderMask mask,
                               FecMessage* message) const {
    if (level0Payload.GetTotalSize() == 0) {
        TAVRIN_DEBUG_ASSERT(false, "Failed to generate the media data buffer");
        return false;
    }
    if (level0Payload.GetTotalSize() > UINT16_MAX) {
        // The protection length would wrap.
        TAVRIN_DEBUG_ASSERT(
            false, "Protected data of [" << level0Payload.GetTotalSize() << "] bytes do not fit the protection length");
        return false;
    }
    FecPacketHeader header;
    if (!FecHeaderReader::TryRead(bits, sizeof(bits), &header)) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to read buffer as FEC header");
        return false;
    }
    header.sequenceNumberBase = static_cast<uint16_t>(sequenceNumberBase);
    header.rolloverSequenceNumberBase = sequenceNumberBase;
    header.mask = mask;
    header.protectionLength = static_cast<uint16_t>(level0Payload.GetTotalSize());
    header.flags = static_cast<uint8_t>((header.flags & 0x3f) | (longMask ? FecPacketHeader::kLongMaskBit : 0));
    message->header = header;
    message->level0Payload = std::move(level0Payload);
    return true;
}

}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
