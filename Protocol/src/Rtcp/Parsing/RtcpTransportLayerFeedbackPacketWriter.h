#pragma once

#include "Rtcp/Parsing/IRtcpPacketWriter.h"
#include "Rtcp/Parsing/RtcpTransportLayerFeedbackControlInformationWriterProvider.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// Writes transport-layer feedback (payload type 205): the 12 fixed bytes as the packet holds them, then the control
// information with the writer of its own format. Nothing is written for a packet that fails its VerifyValid.
class RtcpTransportLayerFeedbackPacketWriter final : public IRtcpPacketWriter {
public:
    size_t AddToBuffer(const IRtcpPacket& packet, const memory::Buffer2View<uint8_t*>& view,
                       size_t offset) const override;

private:
    const RtcpTransportLayerFeedbackControlInformationWriterProvider writerProvider_{};
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
