#pragma once

#include "Rtcp/Parsing/IRtcpPacketWriter.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// Writes an application-defined packet that passes VerifyValid, header as the packet holds it,
// the data padded with zero octets to a 32-bit boundary.
class RtcpApplicationDefinedPacketWriter final : public IRtcpPacketWriter {
public:
    size_t AddToBuffer(const IRtcpPacket& packet, const memory::Buffer2View<uint8_t*>& view,
                       size_t offset) const override;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
