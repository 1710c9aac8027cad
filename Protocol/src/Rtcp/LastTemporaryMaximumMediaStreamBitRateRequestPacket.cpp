#include "Protocol/Rtcp/LastTemporaryMaximumMediaStreamBitRateRequestPacket.h"

namespace tavrin {
namespace protocol {
namespace rtcp {

void LastTemporaryMaximumMediaStreamBitRateRequestPacket::SetLastPacket(
    const std::shared_ptr<parsing::RtcpTemporaryMaximumMediaStreamBitRateRequestPacket>& packet) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A TMMBR's header names media SSRC 0 (RFC 5104 section 4.2.1.2): the sources it limits are
    // those of its entries.
    for (const auto& entry : packet->GetFeedbackControlInformationAsTmmbr()->GetContentEntries()) {
        slots_[entry.ssrc] = packet;
    }
}

boost::optional<std::shared_ptr<parsing::RtcpTemporaryMaximumMediaStreamBitRateRequestPacket>>
LastTemporaryMaximumMediaStreamBitRateRequestPacket::PopLastPacket(const rtp::parsing::RtpSsrc& ssrc) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto& slot = slots_[ssrc.GetValue()];
    auto packet = std::move(slot);
    slot = boost::none;
    return packet;
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
