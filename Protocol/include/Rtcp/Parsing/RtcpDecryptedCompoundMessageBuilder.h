#pragma once

#include "Protocol/Rtcp/Parsing/RtcpDecryptedCompoundMessage.h"

#include <memory>
#include <optional>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// Assembles outgoing compound messages: the sender SSRC, the packets in wire order (the first fixes
// the message type), optionally an index.
class RtcpDecryptedCompoundMessageBuilder {
public:
    RtcpDecryptedCompoundMessageBuilder& WithSenderSsrc(const RtcpSenderSsrc& senderSsrc);
    RtcpDecryptedCompoundMessageBuilder& WithIndex(const std::shared_ptr<RtcpIndex>& index);
    RtcpDecryptedCompoundMessageBuilder& AddPacket(const std::shared_ptr<IRtcpPacket>& packet);
    // An 8-byte receiver report without report blocks: 80 C9 00 01 and the SSRC.
    RtcpDecryptedCompoundMessageBuilder& AddEmptyReceiverReportPacket(const RtcpSenderSsrc& senderSsrc);
    // Throws without a sender SSRC or without a packet; the builder is unchanged.
    std::shared_ptr<RtcpDecryptedCompoundMessage> Build() const;

private:
    std::optional<RtcpSenderSsrc> senderSsrc_;
    std::shared_ptr<RtcpIndex> index_;
    std::vector<std::shared_ptr<IRtcpPacket>> packets_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
