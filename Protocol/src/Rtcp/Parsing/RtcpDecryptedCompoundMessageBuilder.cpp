/*
 * Gathers a sender SSRC, packets and an optional index through chained calls, then makes a
 * compound message from them in Build. The SSRC and at least one packet must be set by then, in
 * any order, but the order of the packets among themselves is kept in the message.
 */
#include "Protocol/Rtcp/Parsing/RtcpDecryptedCompoundMessageBuilder.h"

#include "Protocol/Rtcp/Parsing/RtcpReceiverReportPacketBuilder.h"

#include "Common/System/Checks.h"
#include "Protocol/Rtcp/Parsing/RtcpUnknownPacket.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

RtcpDecryptedCompoundMessageBuilder& RtcpDecryptedCompoundMessageBuilder::WithSenderSsrc(
    const RtcpSenderSsrc& senderSsrc) {
    senderSsrc_ = senderSsrc;
    return *this;
}

RtcpDecryptedCompoundMessageBuilder& RtcpDecryptedCompoundMessageBuilder::WithIndex(
    const std::shared_ptr<RtcpIndex>& index) {
    index_ = index;
    return *this;
}

RtcpDecryptedCompoundMessageBuilder& RtcpDecryptedCompoundMessageBuilder::AddPacket(
    const std::shared_ptr<IRtcpPacket>& packet) {
    packets_.push_back(packet);
    return *this;
}

RtcpDecryptedCompoundMessageBuilder& RtcpDecryptedCompoundMessageBuilder::AddEmptyReceiverReportPacket(
    const RtcpSenderSsrc& senderSsrc) {
    return AddPacket(RtcpReceiverReportPacketBuilder().WithSenderSsrc(senderSsrc).Build());
}

// The first packet goes to the constructor, which takes the message type from it, so the loop
// starts at 1. The builder is left unchanged, and messages from repeated calls share the same
// packet objects.
std::shared_ptr<RtcpDecryptedCompoundMessage> RtcpDecryptedCompoundMessageBuilder::Build() const {
    TAVRIN_CHECK_AT_LEVEL(senderSsrc_.has_value(), logging::LogLevel::Warn, "senderSsrc_ needs to be set");
    TAVRIN_CHECK_AT_LEVEL(!packets_.empty(), logging::LogLevel::Warn, "At least one packet needs to be added");
    auto message = std::make_shared<RtcpDecryptedCompoundMessage>(packets_.front(), *senderSsrc_);
    for (size_t index = 1; index < packets_.size(); ++index) {
        message->AddPacket(packets_[index]);
    }
    // Passed on even when WithIndex was not called; the message then has a null index.
    message->SetIndex(index_);
    return message;
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
