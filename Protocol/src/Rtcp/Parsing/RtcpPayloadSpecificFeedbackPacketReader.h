#pragma once

#include "Rtcp/Parsing/IRtcpPacketReader.h"
#include "Rtcp/Parsing/RtcpSenderSsrcReader.h"
#include "Rtcp/Parsing/RtcpUnknownPacketReader.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// Reads payload-specific feedback (payload type 206) by format: picture loss indication (1) and
// full intra request (4); every other format is kept whole. False when the length field is below 2
// (no media SSRC) or reaches past the bytes present, a PLI carries bytes after its media SSRC, or
// a FIR's entries do not fill its length exactly.
class RtcpPayloadSpecificFeedbackPacketReader final : public IRtcpPacketReader {
public:
    RtcpPayloadSpecificFeedbackPacketReader(std::shared_ptr<const RtcpSenderSsrcReader> senderSsrcReader,
                                            std::shared_ptr<const RtcpUnknownPacketReader> unknownReader);

    bool TryRead(const RtcpHeader& header, const memory::Buffer2View<const uint8_t*>& view,
                 std::shared_ptr<IRtcpPacket>* packet) const override;
    bool TryReadWithHeaderAndSsrc(const RtcpHeader& header, const RtcpSenderSsrc& senderSsrc,
                                  const memory::Buffer2View<const uint8_t*>& view,
                                  std::shared_ptr<IRtcpPacket>* packet) const override;

private:
    // Format 15: a REMB, or kept whole.
    bool TryReadApplicationLayerFeedback(const RtcpHeader& header, const RtcpSenderSsrc& senderSsrc,
                                         const memory::Buffer2View<const uint8_t*>& view,
                                         std::shared_ptr<IRtcpPacket>* packet) const;
    const std::shared_ptr<const RtcpSenderSsrcReader> senderSsrcReader_;
    const std::shared_ptr<const RtcpUnknownPacketReader> unknownReader_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
