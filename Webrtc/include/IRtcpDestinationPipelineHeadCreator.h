#pragma once

#include "Common/Logging/Logger.h"
#include "Common/Statistics/TimeSeriesBuilderFactory.h"
#include "Common/Threading/ThreadsafeDispatcher.h"
#include "Common/Time/INtpTimeStampConverter.h"
#include "Protocol/BitRate/BitRateControlsType.h"
#include "Protocol/Rtcp/IRtcpDestinationOrigin.h"
#include "Protocol/Rtcp/IRtcpDestinationOriginPipelineHeadInitialization.h"
#include "Protocol/Rtcp/IRtcpDestinationSubscription.h"
#include "Protocol/Rtcp/IRtcpDestinationSubscriptionPipelineHeadInitialization.h"
#include "Protocol/Rtcp/IRtcpSourceSubscription.h"
#include "Protocol/Rtp/RtpStatisticsKeyLookup.h"
#include "Protocol/Rtp/RtpTimeSeriesBuilderFactory.h"
#include "Protocol/Rtp/StreamIdentifier.h"
#include "Protocol/Rtp/SubscriptionStreamIdentifier.h"
#include "Protocol/Sdp/SdpMedia.h"
#include "Webrtc/IRtcpDestinationPipelineHead.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tavrin {
namespace webrtc {

using protocol::rtp::RtpTimeSeriesBuilderFactory;

// Makes the RTCP subsystem's destination pipeline heads once their SSRCs, adapters and bit-rate
// controls are chosen.
class IRtcpDestinationPipelineHeadCreator {
public:
    virtual ~IRtcpDestinationPipelineHeadCreator() = default;

    virtual std::shared_ptr<IRtcpDestinationPipelineHead> CreateRtcpDestinationOriginPipelineHead(
        const protocol::rtp::StreamIdentifier& streamId, uint32_t senderSsrc,
        const std::shared_ptr<protocol::rtcp::IRtcpDestinationOriginPipelineHeadInitialization>& initialization,
        const std::shared_ptr<protocol::rtcp::IRtcpDestinationOrigin>& origin,
        const std::shared_ptr<protocol::sdp::SdpMedia>& localMedia,
        const std::shared_ptr<protocol::sdp::SdpMedia>& remoteMedia,
        const std::shared_ptr<protocol::rtp::RtpStatisticsKeyLookup>& keyLookup,
        const std::shared_ptr<const RtpTimeSeriesBuilderFactory>& rtpTimeSeriesBuilderFactory,
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
        const protocol::bitrate::BitRateControlsType& controls,
        const std::shared_ptr<logging::Logger>& logger) const = 0;

    virtual std::shared_ptr<IRtcpDestinationPipelineHead> CreateRtcpDestinationSubscriptionPipelineHead(
        const protocol::rtp::SubscriptionStreamIdentifier& subscriptionId, uint32_t senderSsrc,
        const std::vector<uint32_t>& mediaSsrcs,
        const std::shared_ptr<protocol::rtcp::IRtcpDestinationSubscriptionPipelineHeadInitialization>& initialization,
        const std::shared_ptr<protocol::rtcp::IRtcpDestinationSubscription>& subscription,
        const std::shared_ptr<protocol::rtcp::IRtcpSourceSubscription>& sourceSubscription,
        const std::shared_ptr<protocol::sdp::SdpMedia>& localMedia,
        const std::shared_ptr<protocol::sdp::SdpMedia>& remoteMedia,
        const std::shared_ptr<protocol::rtp::RtpStatisticsKeyLookup>& keyLookup,
        const std::shared_ptr<time::INtpTimeStampConverter>& ntpTimeStampConverter,
        const std::shared_ptr<const RtpTimeSeriesBuilderFactory>& rtpTimeSeriesBuilderFactory,
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
        const std::shared_ptr<logging::Logger>& logger) const = 0;
};

}  // namespace webrtc
}  // namespace tavrin
