#pragma once

#include "Protocol/Rtcp/Parsing/IRtcpTransportLayerFeedbackPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderReportPacket.h"
#include "Protocol/Rtcp/TavrinTemporaryMaximumMediaStreamBitRateNotification.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {

// Keeps the latest bit-rate notification of a stream and makes the own TMMBN (transport-layer
// feedback format 30) that accompanies every following sender report.
class ITemporaryMaximumMediaStreamBitRateNotificationPacketGenerator {
public:
    virtual ~ITemporaryMaximumMediaStreamBitRateNotificationPacketGenerator() = default;

    virtual void OnTemporaryMaximumMediaStreamBitRateNotification(
        const TavrinTemporaryMaximumMediaStreamBitRateNotification& notification) = 0;

    // False while no notification is pending.
    virtual bool TryGenerateTemporaryMaximumMediaStreamBitRateNotificationPacket(
        const std::shared_ptr<parsing::RtcpSenderReportPacket>& senderReport,
        std::shared_ptr<parsing::IRtcpTransportLayerFeedbackPacket>* packet) = 0;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
