#pragma once

#include "Rtcp/Parsing/IRtcpPacketReader.h"
#include "Rtcp/Parsing/RtcpUnknownPacketReader.h"

#include <memory>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// Reads a goodbye packet (payload type 203) within the length field's extent. False, the packet
// untouched, when the extent reaches past the bytes present, the SSRCs or the reason run past it,
// a padding octet is not zero, or the packet fails VerifyValid. A packet with the padding flag is
// kept whole by the unknown-packet reader.
class RtcpGoodbyePacketReader final : public IRtcpPacketReader {
public:
    explicit RtcpGoodbyePacketReader(std::shared_ptr<const RtcpUnknownPacketReader> unknownReader)
        : unknownReader_(std::move(unknownReader)) {}

    bool TryRead(const RtcpHeader& header, const memory::Buffer2View<const uint8_t*>& view,
                 std::shared_ptr<IRtcpPacket>* packet) const override;
    // The sender SSRC is the first leaving source.
    bool TryReadWithHeaderAndSsrc(const RtcpHeader& header, const RtcpSenderSsrc& senderSsrc,
                                  const memory::Buffer2View<const uint8_t*>& view,
                                  std::shared_ptr<IRtcpPacket>* packet) const override;

private:
    // body: the rest of the packet after firstSsrc when there is one (the sender SSRC), no more.
    bool TryReadBody(const RtcpHeader& header, const rtp::parsing::RtpSsrc* firstSsrc,
                     const memory::Buffer2View<const uint8_t*>& body, std::shared_ptr<IRtcpPacket>* packet) const;

    const std::shared_ptr<const RtcpUnknownPacketReader> unknownReader_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
