#pragma once

#include "Rtcp/ReceiverReportGenerator.h"

namespace tavrin {
namespace protocol {
namespace rtcp {

// Makes the receiver-report generator of each responder over the process's statistics.
class ReceiverReportGeneratorFactory {
public:
    ReceiverReportGeneratorFactory(
        const std::shared_ptr<ReceiverReportGenerator::RtpStatisticsManagerType>& rtpStatisticsManager,
        const std::shared_ptr<ReceiverReportGenerator::RtcpStatisticsManagerType>& rtcpStatisticsManager,
        const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<logging::Logger>& logger)
        : rtpStatisticsManager_(rtpStatisticsManager),
          rtcpStatisticsManager_(rtcpStatisticsManager),
          timeProvider_(timeProvider),
          logger_(logger) {}

    // The generator logs under this factory's logger name with the caller's key.
    std::shared_ptr<IReceiverReportGenerator> CreateReceiverReportGenerator(
        const parsing::RtcpSenderSsrc& senderSsrc, const std::shared_ptr<const rtp::RtpStatisticsKeyLookup>& keyLookup,
        const std::shared_ptr<logging::Logger>& logger) const {
        return std::make_shared<ReceiverReportGenerator>(
            senderSsrc, rtpStatisticsManager_, rtcpStatisticsManager_, keyLookup, timeProvider_,
            std::make_shared<logging::Logger>(logger_->GetName(), logger->GetKey(), logger->IgnoresKeyReduction()));
    }

private:
    const std::shared_ptr<ReceiverReportGenerator::RtpStatisticsManagerType> rtpStatisticsManager_;
    const std::shared_ptr<ReceiverReportGenerator::RtcpStatisticsManagerType> rtcpStatisticsManager_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
