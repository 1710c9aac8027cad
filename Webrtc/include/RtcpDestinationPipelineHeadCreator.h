#pragma once

#include "Protocol/Rtcp/RtcpPipelineHeadFactory.h"
#include "Webrtc/IRtcpDestinationPipelineHeadCreator.h"

#include <memory>

namespace tavrin {
namespace webrtc {

// The RTCP subsystem's own destination pipeline heads. The heads' statistics series are named by the
// factory's time-series builders; the per-call builder factory is not used.
class RtcpDestinationPipelineHeadCreator final : public IRtcpDestinationPipelineHeadCreator {
public:
    explicit RtcpDestinationPipelineHeadCreator(std::shared_ptr<const protocol::rtcp::RtcpPipelineHeadFactory> heads);

    std::shared_ptr<IRtcpDestinationPipelineHead> CreateRtcpDestinationOriginPipelineHead(
        const protocol::rtp::StreamIdentifier& streamId, uint32_t senderSsrc,
        const std::shared_ptr<protocol::rtcp::IRtcpDestinationOriginPipelineHeadInitialization>& initialization,
        const std::shared_ptr<protocol::rtcp::IRtcpDestinationOrigin>& origin,
        const std::shared_ptr<protocol::sdp::SdpMedia>& localMedia,
        const std::shared_ptr<protocol::sdp::SdpMedia>& remoteMedia,
        const std::shared_ptr<protocol::rtp::RtpStatisticsKeyLookup>& keyLookup,
        const std::shared_ptr<const RtpTimeSeriesBuilderFactory>& rtpTimeSeriesBuilderFactory,
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
        const protocol::bitrate::BitRateControlsType& controls,
        const std::shared_ptr<logging::Logger>& logger) const override;

    std::shared_ptr<IRtcpDestinationPipelineHead> CreateRtcpDestinationSubscriptionPipelineHead(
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
        const std::shared_ptr<logging::Logger>& logger) const override;

private:
    const std::shared_ptr<const protocol::rtcp::RtcpPipelineHeadFactory> heads_;
};

}  // namespace webrtc
}  // namespace tavrin
