#pragma once

#include "Rtcp/Parsing/IRtcpPacketReader.h"
#include "Rtcp/Parsing/RtcpPacketFactory.h"
#include "Rtcp/Parsing/RtcpSenderSsrcReader.h"
#include "Rtcp/Parsing/RtcpTransportLayerFeedbackControlInformationReaderProvider.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// Reads transport-layer feedback (payload type 205): the media SSRC, then the control information with the reader of
// its format, over exactly the bytes the length field gives; the packet factory makes the packet. False when the length
// field is below 2 (no media SSRC) or reaches past the bytes present, the control information is refused, or the packet
// fails its VerifyValid.
class RtcpTransportLayerFeedbackPacketReader final : public IRtcpPacketReader {
public:
    RtcpTransportLayerFeedbackPacketReader(
        std::shared_ptr<const RtcpSenderSsrcReader> senderSsrcReader,
        std::shared_ptr<const RtcpTransportLayerFeedbackControlInformationReaderProvider> readerProvider,
        std::shared_ptr<const RtcpPacketFactory> packetFactory);

    bool TryRead(const RtcpHeader& header, const memory::Buffer2View<const uint8_t*>& view,
                 std::shared_ptr<IRtcpPacket>* packet) const override;
    bool TryReadWithHeaderAndSsrc(const RtcpHeader& header, const RtcpSenderSsrc& senderSsrc,
                                  const memory::Buffer2View<const uint8_t*>& view,
                                  std::shared_ptr<IRtcpPacket>* packet) const override;

private:
    const std::shared_ptr<const RtcpSenderSsrcReader> senderSsrcReader_;
    const std::shared_ptr<const RtcpTransportLayerFeedbackControlInformationReaderProvider> readerProvider_;
    const std::shared_ptr<const RtcpPacketFactory> packetFactory_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
