#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Common/Logging/RateThrottleLoggingTracker.h"
#include "Common/Threading/ThreadAsserter.h"
#include "Protocol/Rtcp/IReceiverReportGenerator.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderSsrc.h"
#include "Protocol/Rtcp/RtcpStatisticsManager.h"
#include "Protocol/Rtp/RtpOriginStatisticsLookupKey.h"
#include "Protocol/Rtp/RtpStatisticsKeyLookup.h"
#include "Protocol/Rtp/RtpStatisticsManager.h"

#include <memory>
#include <unordered_map>

namespace tavrin {
namespace protocol {
namespace rtcp {

// The receiver report answering an SR: one block about the SR's sender from the stream's incoming
// RTP statistics and the last SR recorded for it (RFC 3550 section 6.4.2). The same values go into
// the outgoing receiver-report statistics. Fraction lost covers the interval since the last report
// built for that SSRC. Used from the connection's RTCP thread only.
class ReceiverReportGenerator final : public IReceiverReportGenerator {
public:
    using RtpStatisticsManagerType =
        rtp::RtpStatisticsManager<rtp::RtpOriginStatisticsLookupKey, rtp::RtpOriginStatisticsLookupKeyHash>;
    using RtcpStatisticsManagerType =
        RtcpStatisticsManager<rtp::RtpOriginStatisticsLookupKey, rtp::RtpOriginStatisticsLookupKeyHash>;

    ReceiverReportGenerator(const parsing::RtcpSenderSsrc& senderSsrc,
                            const std::shared_ptr<RtpStatisticsManagerType>& rtpStatisticsManager,
                            const std::shared_ptr<RtcpStatisticsManagerType>& rtcpStatisticsManager,
                            const std::shared_ptr<const rtp::RtpStatisticsKeyLookup>& keyLookup,
                            const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
                            const std::shared_ptr<logging::Logger>& logger);

    bool TryGenerateReceiverReport(const std::shared_ptr<parsing::RtcpSenderReportPacket>& senderReport,
                                   std::shared_ptr<parsing::RtcpReceiverReportPacket>* receiverReport) override;

private:
    bool TryGetRtpStatistics(const rtp::parsing::RtpSsrc& ssrc, std::shared_ptr<rtp::RtpStatistics>* statistics);
    bool TryGetSenderReportStatistics(const rtp::parsing::RtpSsrc& ssrc,
                                      std::shared_ptr<RtcpSenderReportStatistics>* statistics);
    bool TryGetReceiverReportStatistics(const rtp::parsing::RtpSsrc& ssrc,
                                        std::shared_ptr<RtcpReceiverReportStatistics>* statistics);

    const parsing::RtcpSenderSsrc senderSsrc_;
    const std::shared_ptr<RtpStatisticsManagerType> rtpStatisticsManager_;
    const std::shared_ptr<RtcpStatisticsManagerType> rtcpStatisticsManager_;
    const std::shared_ptr<const rtp::RtpStatisticsKeyLookup> keyLookup_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<logging::Logger> logger_;
    threading::ThreadAsserter threadAsserter_;
    logging::RateThrottleLoggingTracker debugLineThrottle_;

    std::unordered_map<uint32_t, std::shared_ptr<rtp::RtpStatistics>> rtpStatistics_;
    std::unordered_map<uint32_t, std::shared_ptr<rtp::RtpStatisticsRecord>> previousRecords_;
    std::unordered_map<uint32_t, std::shared_ptr<RtcpSenderReportStatistics>> senderReportStatistics_;
    std::unordered_map<uint32_t, std::shared_ptr<RtcpReceiverReportStatistics>> receiverReportStatistics_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
