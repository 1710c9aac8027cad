#pragma once

#include "Protocol/Rtcp/RtcpReceiverReportExtendedStatisticsToTimeSeriesConverter.h"
#include "Protocol/Rtcp/RtcpReceiverReportStatisticsToTimeSeriesConverter.h"
#include "Protocol/Rtcp/RtcpStatisticsManager.h"
#include "Protocol/Rtp/RtpOriginStatisticsLookupKey.h"
#include "Protocol/Rtp/RtpStatisticsManager.h"
#include "Protocol/Rtp/RtpStatisticsToTimeSeriesConverter.h"
#include "Protocol/Rtp/RtpSubscriptionStatisticsLookupKey.h"
#include "Webrtc/IWebrtcStatisticsManager.h"

#include <memory>

namespace tavrin {
namespace webrtc {

// The time series of one stream's SSRC, from what the RTP and RTCP stacks keep for it: per
// direction (incoming, then outgoing) the RTP counts, then the extended receiver-report figures or,
// while there are none, the plain receiver-report ones. Made fresh on each call, never registered.
// Any thread: it only copies shared pointers out of the managers' locked tables and holders, whose
// records are never changed once published, and converts them without a lock of its own.
class WebrtcStatisticsManager : public IWebrtcStatisticsManager,
                                public std::enable_shared_from_this<WebrtcStatisticsManager> {
public:
    using RtpOriginStatisticsManager =
        protocol::rtp::RtpStatisticsManager<protocol::rtp::RtpOriginStatisticsLookupKey,
                                            protocol::rtp::RtpOriginStatisticsLookupKeyHash>;
    using RtpSubscriptionStatisticsManager =
        protocol::rtp::RtpStatisticsManager<protocol::rtp::RtpSubscriptionStatisticsLookupKey,
                                            protocol::rtp::RtpSubscriptionStatisticsLookupKeyHash>;

    WebrtcStatisticsManager(
        std::shared_ptr<RtpOriginStatisticsManager> rtpOriginStatisticsManager,
        std::shared_ptr<RtpSubscriptionStatisticsManager> rtpSubscriptionStatisticsManager,
        std::shared_ptr<const protocol::rtp::RtpStatisticsToTimeSeriesConverter> rtpStatisticsConverter,
        std::shared_ptr<protocol::rtcp::RtcpOriginStatisticsManager> rtcpOriginStatisticsManager,
        std::shared_ptr<protocol::rtcp::RtcpSubscriptionStatisticsManager> rtcpSubscriptionStatisticsManager,
        std::shared_ptr<const protocol::rtcp::RtcpReceiverReportExtendedStatisticsToTimeSeriesConverter>
            receiverReportExtendedStatisticsConverter,
        std::shared_ptr<const protocol::rtcp::RtcpReceiverReportStatisticsToTimeSeriesConverter>
            receiverReportStatisticsConverter);

    // Empty for a key nobody reports on. Throws std::out_of_range only for a manager without the
    // table of a direction, which the managers never lack.
    TimeSeriesList GetTimeSeries(const protocol::rtp::RtpOriginStatisticsLookupKey& key) const override;
    TimeSeriesList GetTimeSeries(const protocol::rtp::RtpSubscriptionStatisticsLookupKey& key) const override;

private:
    template <typename Key, typename RtpManager, typename RtcpManager>
    TimeSeriesList Collect(const Key& key, const RtpManager& rtpManager, const RtcpManager& rtcpManager) const;

    const std::shared_ptr<RtpOriginStatisticsManager> rtpOriginStatisticsManager_;
    const std::shared_ptr<RtpSubscriptionStatisticsManager> rtpSubscriptionStatisticsManager_;
    const std::shared_ptr<const protocol::rtp::RtpStatisticsToTimeSeriesConverter> rtpStatisticsConverter_;
    const std::shared_ptr<protocol::rtcp::RtcpOriginStatisticsManager> rtcpOriginStatisticsManager_;
    const std::shared_ptr<protocol::rtcp::RtcpSubscriptionStatisticsManager> rtcpSubscriptionStatisticsManager_;
    const std::shared_ptr<const protocol::rtcp::RtcpReceiverReportExtendedStatisticsToTimeSeriesConverter>
        receiverReportExtendedStatisticsConverter_;
    const std::shared_ptr<const protocol::rtcp::RtcpReceiverReportStatisticsToTimeSeriesConverter>
        receiverReportStatisticsConverter_;
};

}  // namespace webrtc
}  // namespace tavrin
