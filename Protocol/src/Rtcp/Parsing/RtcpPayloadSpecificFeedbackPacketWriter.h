#pragma once

#include "Rtcp/Parsing/IRtcpPacketWriter.h"
#include "Rtcp/Parsing/RtcpPayloadSpecificFeedbackControlInformationWriterProvider.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// Writes payload-specific feedback (payload type 206): the 12 fixed bytes as the packet holds them, then the control
// information with the writer of its own format. Nothing is written for a packet that fails its VerifyValid.
class RtcpPayloadSpecificFeedbackPacketWriter final : public IRtcpPacketWriter {
public:
    size_t AddToBuffer(const IRtcpPacket& packet, const memory::Buffer2View<uint8_t*>& view,
                       size_t offset) const override;

private:
    const RtcpPayloadSpecificFeedbackControlInformationWriterProvider writerProvider_{};
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
