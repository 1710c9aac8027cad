#pragma once

#include "Protocol/Rtcp/ITemporaryMaximumMediaStreamBitRateNotificationPacketGenerator.h"

#include <boost/optional.hpp>

namespace tavrin {
namespace protocol {
namespace rtcp {

// Holds the latest bit-rate notification once the remote side announced "tavrin-tmmbn"; every sender
// report from then on carries it, until a newer one replaces it.
class TavrinTemporaryMaximumMediaStreamBitRateNotificationPacketGenerator final
    : public ITemporaryMaximumMediaStreamBitRateNotificationPacketGenerator {
public:
    explicit TavrinTemporaryMaximumMediaStreamBitRateNotificationPacketGenerator(bool enabled);

    void OnTemporaryMaximumMediaStreamBitRateNotification(
        const TavrinTemporaryMaximumMediaStreamBitRateNotification& notification) override;

    bool TryGenerateTemporaryMaximumMediaStreamBitRateNotificationPacket(
        const std::shared_ptr<parsing::RtcpSenderReportPacket>& senderReport,
        std::shared_ptr<parsing::IRtcpTransportLayerFeedbackPacket>* packet) override;

private:
    const bool enabled_;
    boost::optional<TavrinTemporaryMaximumMediaStreamBitRateNotification> pending_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
