#pragma once

#include "Common/Memory/Buffer2View.h"
#include "Protocol/Rtcp/Parsing/IRtcpPacket.h"
#include "Rtcp/Parsing/IRtcpPacketWriter.h"

#include <cstddef>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// Writes a packet kept whole back byte for byte: header, sender SSRC and its unparsed bytes.
class RtcpUnknownPacketWriter final : public IRtcpPacketWriter {
public:
    // The bytes written, 0 (nothing written) for another packet class, a length field that is not
    // the packet's size, or a view too short.
    size_t AddToBuffer(const IRtcpPacket& packet, const memory::Buffer2View<uint8_t*>& view,
                       size_t offset) const override;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
