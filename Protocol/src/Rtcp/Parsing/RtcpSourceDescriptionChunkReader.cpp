#include "Rtcp/Parsing/RtcpSourceDescriptionChunkReader.h"

#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/System/Checks.h"
#include "Common/System/InputDropCounter.h"
#include "Protocol/Rtcp/Parsing/RtcpUnknownSourceDescriptionItem.h"
#include "Rtcp/Parsing/RtcpCompoundArena.h"
#include "Rtcp/Parsing/RtcpParsingUtilities.h"

#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

bool RtcpSourceDescriptionChunkReader::TryRead(rtp::parsing::RtpSsrc ssrc,
                                               const memory::Buffer2View<const uint8_t*>& view, size_t* consumed,
                                               std::shared_ptr<RtcpSourceDescriptionChunk>* chunk) const {
    const size_t size = view.GetSize();
    std::pmr::vector<std::shared_ptr<IRtcpSourceDescriptionItem>> items(RtcpCompoundArena::CurrentResource());
    size_t position = 0;
    while (position < size) {
        uint8_t typeAndLength[2];
        memory::Buffer2ViewAccessor::ReadBytes(view, typeAndLength, position, 1);
        if (typeAndLength[0] == 0) {
            // The null octet and the padding up to the next 32-bit boundary, all zero.
            const size_t end = (position + 4) / 4 * 4;
            if (end > size) {
                TAVRIN_DROP_DETAIL() << "The end of chunk [" << ssrc.GetValue() << "] runs past the packet";
                return false;
            }
            uint8_t padding[4] = {};
            memory::Buffer2ViewAccessor::ReadBytes(view, padding, position, end - position);
            for (size_t index = 0; index < end - position; ++index) {
                if (padding[index] != 0) {
                    TAVRIN_DROP_DETAIL() << "The padding of chunk [" << ssrc.GetValue() << "] is not zero";
                    return false;
                }
            }
            *consumed = end;
            *chunk = RtcpCompoundArena::MakeShared<RtcpSourceDescriptionChunk>(ssrc, std::move(items));
            return true;
        }
        if (size - position < 2) {
            break;
        }
        memory::Buffer2ViewAccessor::ReadBytes(view, typeAndLength + 1, position + 1, 1);
        const size_t length = typeAndLength[1];
        if (size - position - 2 < length) {
            TAVRIN_DROP_DETAIL() << "Unable to read item with MessageType ["
                                 << static_cast<RtcpSourceDescriptionMessageType>(typeAndLength[0]) << "] and length ["
                                 << length << "]";
            return false;
        }
        RtcpSourceDescriptionItemHeader header;
        header.type = static_cast<RtcpSourceDescriptionMessageType>(typeAndLength[0]);
        header.length = typeAndLength[1];
        items.push_back(RtcpCompoundArena::MakeShared<RtcpUnknownSourceDescriptionItem>(
            header, RtcpParsingUtilities::BufferOf(view.Slice(position + 2, length))));
        position += 2 + length;
    }
    TAVRIN_DROP_DETAIL() << "Chunk [" << ssrc.GetValue() << "] has no null octet before the end of the packet";
    return false;
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
