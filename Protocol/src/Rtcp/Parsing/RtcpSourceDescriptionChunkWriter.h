#pragma once

#include "Common/Memory/Buffer2View.h"
#include "Protocol/Rtcp/Parsing/RtcpSourceDescriptionChunk.h"

#include <cstddef>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// Writes a chunk: SSRC, items, the null octet and zero padding. The caller has checked the room.
class RtcpSourceDescriptionChunkWriter {
public:
    // Returns the chunk's GetSize().
    size_t AddToBuffer(const RtcpSourceDescriptionChunk& chunk, const memory::Buffer2View<uint8_t*>& view,
                       size_t offset) const;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
