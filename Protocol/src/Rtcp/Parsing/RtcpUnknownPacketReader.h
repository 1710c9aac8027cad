#pragma once

#include "Common/Memory/Buffer2View.h"
#include "Protocol/Rtcp/Parsing/IRtcpPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderSsrc.h"
#include "Rtcp/Parsing/IRtcpPacketReader.h"
#include "Rtcp/Parsing/RtcpSenderSsrcReader.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// Reads a packet whole: its sender SSRC and the bytes its length field covers, unparsed.
class RtcpUnknownPacketReader final : public IRtcpPacketReader {
public:
    explicit RtcpUnknownPacketReader(std::shared_ptr<const RtcpSenderSsrcReader> senderSsrcReader);

    // The view starts after the common header.
    bool TryRead(const RtcpHeader& header, const memory::Buffer2View<const uint8_t*>& view,
                 std::shared_ptr<IRtcpPacket>* packet) const override;
    // The view starts after the sender SSRC. False, untouched, when the length field reaches past
    // the view or leaves no room for the sender SSRC.
    bool TryReadWithHeaderAndSsrc(const RtcpHeader& header, const RtcpSenderSsrc& senderSsrc,
                                  const memory::Buffer2View<const uint8_t*>& view,
                                  std::shared_ptr<IRtcpPacket>* packet) const override;

private:
    const std::shared_ptr<const RtcpSenderSsrcReader> senderSsrcReader_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
