#pragma once

#include "Common/Logging/Logger.h"
#include "Common/Statistics/TimeSeriesBuilderFactory.h"
#include "Common/Threading/ThreadsafeDispatcher.h"
#include "Common/Time/INtpTimeStampConverter.h"
#include "Protocol/Rtcp/IRtcpDestinationOriginPipelineHeadInitialization.h"
#include "Protocol/Rtcp/IRtcpDestinationSubscriptionPipelineHeadInitialization.h"
#include "Protocol/Rtp/RtpStatisticsKeyLookup.h"
#include "Protocol/Rtp/RtpTimeSeriesBuilderFactory.h"
#include "Protocol/Sdp/SdpMedia.h"
#include "Webrtc/IRtcpDestinationPipelineHead.h"
#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/IStreamSubscription.h"

#include <memory>

namespace tavrin {
namespace webrtc {

using protocol::rtp::RtpTimeSeriesBuilderFactory;

// Makes the RTCP destination pipeline head of a stream that a connection feeds (origin form) or
// reads (subscription form).
class IRtcpDestinationPipelineHeadFactory {
public:
    virtual ~IRtcpDestinationPipelineHeadFactory() = default;

    virtual std::shared_ptr<IRtcpDestinationPipelineHead> CreateRtcpPipelineHead(
        const std::shared_ptr<protocol::sdp::SdpMedia>& streamMedia,
        const std::shared_ptr<protocol::sdp::SdpMedia>& localMedia,
        const std::shared_ptr<protocol::sdp::SdpMedia>& remoteMedia,
        const std::shared_ptr<protocol::rtcp::IRtcpDestinationOriginPipelineHeadInitialization>& initialization,
        const std::shared_ptr<IStreamOrigin>& origin,
        const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
        const std::shared_ptr<protocol::rtp::RtpStatisticsKeyLookup>& keyLookup,
        const std::shared_ptr<const RtpTimeSeriesBuilderFactory>& rtpTimeSeriesBuilderFactory,
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
        const std::shared_ptr<logging::Logger>& logger) const = 0;

    virtual std::shared_ptr<IRtcpDestinationPipelineHead> CreateRtcpPipelineHead(
        const std::shared_ptr<protocol::sdp::SdpMedia>& streamMedia,
        const std::shared_ptr<protocol::sdp::SdpMedia>& localMedia,
        const std::shared_ptr<protocol::sdp::SdpMedia>& remoteMedia,
        const std::shared_ptr<protocol::rtcp::IRtcpDestinationSubscriptionPipelineHeadInitialization>& initialization,
        const std::shared_ptr<IStreamSubscription>& subscription,
        const std::shared_ptr<time::INtpTimeStampConverter>& ntpTimeStampConverter,
        const std::shared_ptr<protocol::rtp::RtpStatisticsKeyLookup>& keyLookup,
        const std::shared_ptr<const RtpTimeSeriesBuilderFactory>& rtpTimeSeriesBuilderFactory,
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
        const std::shared_ptr<logging::Logger>& logger) const = 0;
};

}  // namespace webrtc
}  // namespace tavrin
