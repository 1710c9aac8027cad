/*
 * Serialises a compound message in the clear into one buffer whose size is fixed in advance from
 * the message's total length. A running offset passes from part to part: packets, index, MKI, then
 * tag. The caller's buffer is replaced only at the end, so a failed packet leaves it untouched.
 */
#include "Rtcp/Parsing/RtcpDecryptedCompoundMessageWriter.h"

#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/System/Checks.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

RtcpDecryptedCompoundMessageWriter::RtcpDecryptedCompoundMessageWriter(
    std::shared_ptr<const IRtcpPacketWriter> packetWriter, std::shared_ptr<const memory::BufferFactory> bufferFactory,
    std::shared_ptr<const RtcpIndexWriter> indexWriter)
    : packetWriter_(std::move(packetWriter)),
      bufferFactory_(std::move(bufferFactory)),
      indexWriter_(std::move(indexWriter)) {}

bool RtcpDecryptedCompoundMessageWriter::TryWritePayloadToBuffer(
    const std::shared_ptr<RtcpDecryptedCompoundMessage>& message, memory::Buffer2* buffer) const {
    const size_t size = message->GetTotalLength();
    memory::Buffer2 written =
        bufferFactory_->CreateBuffer2ForOverwrite(size, bufferFactory_->CalculateBufferCapacity(size));
    const memory::Buffer2View<uint8_t*> view(written);
    size_t offset = 0;
    for (const auto& packet : message->GetPackets()) {
        const size_t count = packetWriter_->AddToBuffer(*packet, view, offset);
        // A count of 0 is the packet writer's sign of failure; going on would put the next packet
        // at the same offset.
        if (count == 0) {
            return false;
        }
        offset += count;
    }
    const auto index = message->GetIndex();
    if (index) {
        offset += indexWriter_->AddToBuffer(*index, view, offset);
    }
    // The MKI and the tag follow the index. With 28 bytes of packets, a 4-byte index, a 4-byte MKI
    // and a 10-byte tag, the offset goes 28, 32, 36, 46.
    std::shared_ptr<RtcpMki> mki;
    if (message->TryGetMki(&mki)) {
        memory::Buffer2ViewAccessor::WriteBytes(view, offset, memory::Buffer2View<const uint8_t*>(mki->mki));
        offset += mki->mki.GetTotalSize();
    }
    std::shared_ptr<RtcpAuthenticationTag> tag;
    if (message->TryGetAuthenticationTag(&tag)) {
        memory::Buffer2ViewAccessor::WriteBytes(view, offset, memory::Buffer2View<const uint8_t*>(tag->tag));
        offset += tag->tag.GetTotalSize();
    }
    // Ties the length getters to what was really written: the buffer was created for overwrite, so
    // a shorter result would leave bytes at its end that nobody set.
    TAVRIN_CHECK(offset == size, "Rtcp written length [" << offset << "] should match message length [" << size << "]");
    *buffer = std::move(written);
    return true;
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
