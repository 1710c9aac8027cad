/*
 * Creates one sender report responder per call, combining services that live as long as the
 * factory with the arguments of a single stream. The time provider and message builder factory are
 * shared by the responders, whereas the report generator, the logger and the throttles inside each
 * responder are its own.
 */
#pragma once

#include "Protocol/Rtcp/ISenderReportResponderFactory.h"
#include "Rtcp/ReceiverReportGeneratorFactory.h"
#include "Rtcp/SenderReportResponder.h"

namespace tavrin {
namespace protocol {
namespace rtcp {

// Makes a responder, with its own receiver-report generator, for each received stream origin.
class SenderReportResponderFactory final : public ISenderReportResponderFactory {
public:
    SenderReportResponderFactory(const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
                                 const std::shared_ptr<const parsing::RtcpMessageBuilderFactory>& messageBuilderFactory,
                                 const std::shared_ptr<ReceiverReportGeneratorFactory>& receiverReportGeneratorFactory,
                                 const std::shared_ptr<logging::Logger>& logger)
        : timeProvider_(timeProvider),
          messageBuilderFactory_(messageBuilderFactory),
          receiverReportGeneratorFactory_(receiverReportGeneratorFactory),
          logger_(logger) {}

    // The sender SSRC goes to both the generator and the responder, so the receiver report and the
    // compound around it are made with the same identity. The TMMBR holder is passed on as a
    // shared pointer: whatever the caller stores there later is seen by the responder.
    std::shared_ptr<ISenderReportResponder> CreateSenderReportResponder(
        const parsing::RtcpSenderSsrc& senderSsrc, const std::shared_ptr<const rtp::RtpStatisticsKeyLookup>& keyLookup,
        const std::shared_ptr<LastTemporaryMaximumMediaStreamBitRateRequestPacket>& lastTmmbr,
        const std::shared_ptr<logging::Logger>& logger) const override {
        return std::make_shared<SenderReportResponder>(
            senderSsrc, timeProvider_,
            receiverReportGeneratorFactory_->CreateReceiverReportGenerator(senderSsrc, keyLookup, logger), lastTmmbr,
            messageBuilderFactory_,
            std::make_shared<logging::Logger>(logger_->GetName(), logger->GetKey(), logger->IgnoresKeyReduction()));
    }

private:
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<const parsing::RtcpMessageBuilderFactory> messageBuilderFactory_;
    const std::shared_ptr<ReceiverReportGeneratorFactory> receiverReportGeneratorFactory_;
    // Supplies only the topic name for responder loggers; the key comes from the logger passed per
    // stream.
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
