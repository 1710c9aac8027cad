#include "Protocol/Rtcp/LastTemporaryMaximumMediaStreamBitRateRequestPacket.h"

namespace tavrin {
namespace protocol {
namespace rtcp {

void LastTemporaryMaximumMediaStreamBitRateRequestPacket::SetLastPacket(
    const std::shared_ptr<parsing::RtcpTemporaryMaximumMediaStreamBitRateRequestPacket>& packet) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "SetLastPacket");
    // A TMMBR's header names media SSRC 0 (RFC 5104 section 4.2.1.2): the sources it limits are
    // those of its entries.
    for (const auto& entry : packet->GetFeedbackControlInformationAsTmmbr()->GetContentEntries()) {
        slots_[entry.ssrc] = packet;
    }
}

boost::optional<std::shared_ptr<parsing::RtcpTemporaryMaximumMediaStreamBitRateRequestPacket>>
LastTemporaryMaximumMediaStreamBitRateRequestPacket::PopLastPacket(const rtp::parsing::RtpSsrc& ssrc) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "PopLastPacket");
    auto& slot = slots_[ssrc.GetValue()];
    auto packet = std::move(slot);
    slot = boost::none;
    return packet;
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
