#pragma once

#include "Rtcp/Parsing/IRtcpPacketWriter.h"
#include "Rtcp/Parsing/RtcpTavrinKeyTypeValueDataWriter.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// Writes an application-defined packet that passes VerifyValid, header as the packet holds it: opaque
// data as it came, a TVRN payload block by block, padded with zero octets to a 32-bit boundary.
class RtcpApplicationDefinedPacketWriter final : public IRtcpPacketWriter {
public:
    size_t AddToBuffer(const IRtcpPacket& packet, const memory::Buffer2View<uint8_t*>& view,
                       size_t offset) const override;

private:
    const RtcpTavrinKeyTypeValueDataWriter keyTypeValueDataWriter_{std::make_shared<RtcpTavrinValueWriterFactory>()};
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
