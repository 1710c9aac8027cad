#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Common/Logging/RateThrottleLoggingTracker.h"
#include "Protocol/Rtcp/IReceiverReportGenerator.h"
#include "Protocol/Rtcp/ISenderReportResponder.h"
#include "Protocol/Rtcp/LastTemporaryMaximumMediaStreamBitRateRequestPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderSsrc.h"
#include "Rtcp/Parsing/RtcpMessageBuilderFactory.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {

// Answers each sender report of a received stream with one compound: the receiver report about
// its sender, then the last TMMBR waiting for that SSRC. Runs on the thread the origin publishes
// sender reports on.
class SenderReportResponder final : public ISenderReportResponder {
public:
    SenderReportResponder(const parsing::RtcpSenderSsrc& senderSsrc,
                          const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
                          const std::shared_ptr<IReceiverReportGenerator>& receiverReportGenerator,
                          const std::shared_ptr<LastTemporaryMaximumMediaStreamBitRateRequestPacket>& lastTmmbr,
                          const std::shared_ptr<const parsing::RtcpMessageBuilderFactory>& messageBuilderFactory,
                          const std::shared_ptr<logging::Logger>& logger);

    // The index's low 31 bits become the answer's SRTCP index.
    bool TryHandleSenderReportPacketFromOrigin(
        const std::shared_ptr<parsing::RtcpSenderReportPacket>& senderReport, uint32_t index,
        std::shared_ptr<parsing::RtcpDecryptedCompoundMessage>* message) override;

private:
    const parsing::RtcpSenderSsrc senderSsrc_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<IReceiverReportGenerator> receiverReportGenerator_;
    const std::shared_ptr<LastTemporaryMaximumMediaStreamBitRateRequestPacket> lastTmmbr_;
    const std::shared_ptr<const parsing::RtcpMessageBuilderFactory> messageBuilderFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<logging::Logger> receiverReportLogger_;
    const std::shared_ptr<logging::Logger> senderReportLogger_;
    logging::RateThrottleLoggingTracker receiverReportLineThrottle_;
    logging::RateThrottleLoggingTracker senderReportLineThrottle_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
