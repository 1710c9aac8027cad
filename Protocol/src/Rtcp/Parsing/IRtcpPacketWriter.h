#pragma once

#include "Common/Memory/Buffer2View.h"
#include "Protocol/Rtcp/Parsing/IRtcpPacket.h"

#include <cstddef>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// Writes one packet at an offset of a view; returns the bytes written, which are the packet's
// GetSize(), or 0 when nothing was written.
class IRtcpPacketWriter {
public:
    virtual ~IRtcpPacketWriter() = default;
    virtual size_t AddToBuffer(const IRtcpPacket& packet, const memory::Buffer2View<uint8_t*>& view,
                               size_t offset) const = 0;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
