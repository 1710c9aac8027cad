#pragma once

#include "Rtcp/Parsing/IRtcpPacketWriter.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// Writes a generic NACK, TMMBR or bit-rate notification that passes VerifyValid: the 12-byte feedback
// header, then its entries.
class RtcpTransportLayerFeedbackPacketWriter final : public IRtcpPacketWriter {
public:
    size_t AddToBuffer(const IRtcpPacket& packet, const memory::Buffer2View<uint8_t*>& view,
                       size_t offset) const override;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
