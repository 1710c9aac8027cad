#pragma once

#include "Rtcp/Parsing/IRtcpPacketReader.h"
#include "Rtcp/Parsing/RtcpSenderSsrcReader.h"
#include "Rtcp/Parsing/RtcpUnknownPacketReader.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// Reads transport-layer feedback (payload type 205): a generic NACK (format 1), a TMMBR (format 3) and
// the bit-rate notification (format 30) into their entries; every other format (TMMBN's 4 included) is
// kept whole. False when the length field is below 2 (no media SSRC), reaches past the bytes present,
// leaves part of an entry, or a NACK or TMMBR holds no entry.
class RtcpTransportLayerFeedbackPacketReader final : public IRtcpPacketReader {
public:
    RtcpTransportLayerFeedbackPacketReader(std::shared_ptr<const RtcpSenderSsrcReader> senderSsrcReader,
                                           std::shared_ptr<const RtcpUnknownPacketReader> unknownReader);

    bool TryRead(const RtcpHeader& header, const memory::Buffer2View<const uint8_t*>& view,
                 std::shared_ptr<IRtcpPacket>* packet) const override;
    bool TryReadWithHeaderAndSsrc(const RtcpHeader& header, const RtcpSenderSsrc& senderSsrc,
                                  const memory::Buffer2View<const uint8_t*>& view,
                                  std::shared_ptr<IRtcpPacket>* packet) const override;

private:
    const std::shared_ptr<const RtcpSenderSsrcReader> senderSsrcReader_;
    const std::shared_ptr<const RtcpUnknownPacketReader> unknownReader_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
