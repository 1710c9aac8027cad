/*
 * Answers sender reports with a bit-rate notification packet built from the last notification
 * stored. The notification callback writes the one optional slot and the generating method reads
 * it without clearing it, so one notification can yield many packets. No lock guards the slot, so
 * calls on one instance have to be serialized.
 */
#include "Rtcp/TavrinTemporaryMaximumMediaStreamBitRateNotificationPacketGenerator.h"

#include "Protocol/Rtcp/Parsing/RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationPacketBuilder.h"

namespace tavrin {
namespace protocol {
namespace rtcp {

TavrinTemporaryMaximumMediaStreamBitRateNotificationPacketGenerator::
    TavrinTemporaryMaximumMediaStreamBitRateNotificationPacketGenerator(bool enabled)
    : enabled_(enabled) {}

void TavrinTemporaryMaximumMediaStreamBitRateNotificationPacketGenerator::
    OnTemporaryMaximumMediaStreamBitRateNotification(
        const TavrinTemporaryMaximumMediaStreamBitRateNotification& notification) {
    // When disabled, the slot stays empty for the object's whole life, and that alone makes
    // generation return false.
    if (enabled_) {
        pending_ = notification;
    }
}

bool TavrinTemporaryMaximumMediaStreamBitRateNotificationPacketGenerator::
    TryGenerateTemporaryMaximumMediaStreamBitRateNotificationPacket(
        const std::shared_ptr<parsing::RtcpSenderReportPacket>& senderReport,
        std::shared_ptr<parsing::IRtcpTransportLayerFeedbackPacket>* packet) {
    // *packet is left untouched here, so callers must look at the result first.
    if (!pending_) {
        return false;
    }
    // The largest exponent keeping 17 mantissa bits; the bits shifted out are dropped, never rounded up.
    const auto entry = parsing::RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationContentEntry::Create(
        pending_->MediaSsrc, pending_->BitRateBitsPerSecond, static_cast<uint16_t>(pending_->Overhead & 0x1ffu),
        pending_->Reason);
    *packet = parsing::RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationPacketBuilder()
                  .WithSenderSsrc(senderReport->GetSenderSsrc().ssrcIdentifier)
                  .WithMediaSsrc(pending_->MediaSsrc)
                  .AddRequestContentEntry(entry)
                  .Build();
    // The slot stays filled, so the next sender report yields the same values again.
    return true;
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
