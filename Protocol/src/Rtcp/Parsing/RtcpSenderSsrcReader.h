#pragma once

#include "Common/Memory/Buffer2View.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderSsrc.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// Reads the sender SSRC from the first 4 bytes of the view (the packet sliced at offset 4).
class RtcpSenderSsrcReader {
public:
    bool TryRead(const memory::Buffer2View<const uint8_t*>& view, RtcpSenderSsrc* ssrc) const;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
