/*
 * Decodes the length field at the start of a view without consuming it, so the caller moves its
 * own offset on.
 */
#include "Rtp/Parsing/ConnectionOrientedFrameHeaderReader.h"

#include "Common/Memory/Buffer2ViewAccessor.h"

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

bool ConnectionOrientedFrameHeaderReader::TryRead(const memory::Buffer2View<const uint8_t*>& view,
                                                  uint16_t* length) const {
    if (view.GetSize() < kLength) {
        return false;
    }
    // Combined by shifts, so the host's byte order plays no part: 01 02 gives 258.
    uint8_t bytes[kLength];
    memory::Buffer2ViewAccessor::ReadBytes(view, bytes, 0, kLength);
    *length = static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
    return true;
}

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
