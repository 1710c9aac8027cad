#pragma once

#include "Protocol/Rtcp/Parsing/RtcpDecryptedCompoundMessage.h"
#include "Protocol/Rtcp/Parsing/RtcpGoodbyePacket.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderReportPacket.h"
#include "Protocol/Rtcp/TavrinTemporaryMaximumMediaStreamBitRateNotification.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {

// Builds the compound messages of one sent SSRC: its sender reports (with any notification queued
// for the next one) and its goodbye.
class IRtcpMessageGenerator {
public:
    virtual ~IRtcpMessageGenerator() = default;

    virtual bool TryGenerateSenderReportMessage(const std::shared_ptr<parsing::RtcpSenderReportPacket>& senderReport,
                                                std::shared_ptr<parsing::RtcpDecryptedCompoundMessage>* message) = 0;
    virtual bool TryGenerateGoodbye(const std::shared_ptr<parsing::RtcpGoodbyePacket>& goodbye,
                                    std::shared_ptr<parsing::RtcpDecryptedCompoundMessage>* message) = 0;
    virtual void GenerateTavrinTemporaryMaximumMediaStreamBitRateNotificationOnNextSenderReport(
        const TavrinTemporaryMaximumMediaStreamBitRateNotification& notification) = 0;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
