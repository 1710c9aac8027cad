/*
 * Lays out one chunk at an offset of the buffer: the SSRC, then each item's type, length and
 * content, then zeros up to the size the chunk worked out at construction. It does not test the
 * room itself, and reports failure by returning 0, which no written chunk can have as its size.
 */
#include "Rtcp/Parsing/RtcpSourceDescriptionChunkWriter.h"

#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/System/Checks.h"
#include "Protocol/Rtcp/Parsing/RtcpUnknownSourceDescriptionItem.h"
#include "Rtcp/Parsing/RtcpParsingUtilities.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

size_t RtcpSourceDescriptionChunkWriter::AddToBuffer(const RtcpSourceDescriptionChunk& chunk,
                                                     const memory::Buffer2View<uint8_t*>& view, size_t offset) const {
    uint8_t ssrc[4];
    RtcpParsingUtilities::PutUInt32(ssrc, chunk.GetSsrc().GetValue());
    memory::Buffer2ViewAccessor::WriteBytes(view, offset, ssrc, sizeof(ssrc));
    size_t position = offset + sizeof(ssrc);
    for (const auto& item : chunk.GetSourceDescriptionItems()) {
        // Content can be taken from this item class only. Any other item ends the write with 0,
        // and the SSRC and the items before it are already in the buffer by then.
        const auto* unknown = dynamic_cast<const RtcpUnknownSourceDescriptionItem*>(item.get());
        if (unknown == nullptr) {
            TAVRIN_DEBUG_ASSERT(false, "dynamic_pointer_cast<RtcpUnknownSourceDescriptionItem> failed.");
            return 0;
        }
        const uint8_t typeAndLength[2] = {static_cast<uint8_t>(unknown->GetSourceDescriptionMessageType()),
                                          unknown->GetContentLength()};
        memory::Buffer2ViewAccessor::WriteBytes(view, position, typeAndLength, sizeof(typeAndLength));
        position += sizeof(typeAndLength);
        const memory::Buffer2& content = unknown->GetContent();
        if (content.GetTotalSize() != 0) {
            memory::Buffer2ViewAccessor::WriteBytes(view, position, memory::Buffer2View<const uint8_t*>(content));
            position += content.GetTotalSize();
        }
    }
    // Four zeros are the most that the chunk's rounding leaves after its items, provided each
    // item's GetSize() is 2 plus its content. Items of 6 octets leave 2, items of 8 leave 4.
    const uint8_t zeros[4] = {};
    const size_t end = offset + chunk.GetSize();
    // The first of these zeros is the null octet that ends the items, so at least one has to be
    // written.
    memory::Buffer2ViewAccessor::WriteBytes(view, position, zeros, end - position);
    return end - offset;
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
