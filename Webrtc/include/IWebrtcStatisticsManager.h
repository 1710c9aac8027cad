#pragma once

#include "Common/Statistics/ITimeSeries.h"
#include "Protocol/Rtp/RtpOriginStatisticsLookupKey.h"
#include "Protocol/Rtp/RtpSubscriptionStatisticsLookupKey.h"

#include <memory>
#include <vector>

namespace tavrin {
namespace webrtc {

// The RTP and RTCP time series kept per stream identifier and SSRC.
class IWebrtcStatisticsManager {
public:
    using TimeSeriesList = std::vector<std::shared_ptr<statistics::ITimeSeries>>;

    virtual ~IWebrtcStatisticsManager() = default;

    virtual TimeSeriesList GetTimeSeries(const protocol::rtp::RtpOriginStatisticsLookupKey& key) const = 0;
    virtual TimeSeriesList GetTimeSeries(const protocol::rtp::RtpSubscriptionStatisticsLookupKey& key) const = 0;
};

}  // namespace webrtc
}  // namespace tavrin
