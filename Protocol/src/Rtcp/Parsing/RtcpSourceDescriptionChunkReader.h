#pragma once

#include "Common/Memory/Buffer2View.h"
#include "Protocol/Rtcp/Parsing/RtcpSourceDescriptionChunk.h"

#include <cstddef>
#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// Reads the items of one chunk, its SSRC read by the caller. The view holds the rest of the
// packet, no more: an item or the null octet and its padding past its end, or a padding octet
// that is not zero, is refused (false, nothing thrown).
class RtcpSourceDescriptionChunkReader {
public:
    // Checks the chunk without making it. consumed: the octets of the chunk after its SSRC.
    bool TryCheck(rtp::parsing::RtpSsrc ssrc, const memory::Buffer2View<const uint8_t*>& view, size_t* consumed) const {
        size_t count = 0;
        return TryCheckAndCount(ssrc, view, consumed, &count);
    }
    // consumed: the octets of the chunk after its SSRC.
    bool TryRead(rtp::parsing::RtpSsrc ssrc, const memory::Buffer2View<const uint8_t*>& view, size_t* consumed,
                 std::shared_ptr<RtcpSourceDescriptionChunk>* chunk) const;

private:
    // count: the items.
    static bool TryCheckAndCount(rtp::parsing::RtpSsrc ssrc, const memory::Buffer2View<const uint8_t*>& view,
                                 size_t* consumed, size_t* count);
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
