#include "Webrtc/RtcpDestinationPipelineHeadCreator.h"

#include <utility>

namespace tavrin {
namespace webrtc {
namespace {

// Keeps the RTCP subsystem's head alive for as long as the builder keeps this.
class KeptHead final : public IRtcpDestinationPipelineHead {
public:
    KeptHead(protocol::rtcp::RtcpPipelineHeadFactory::Head head, protocol::rtp::StreamIdentifier stream)
        : head_(std::move(head)), stream_(stream) {}

    std::shared_ptr<threading::IFuture<void>> GetInitializationFuture() const override { return head_.initialization; }
    protocol::rtp::StreamIdentifier GetStreamIdentifier() const override { return stream_; }

private:
    const protocol::rtcp::RtcpPipelineHeadFactory::Head head_;
    const protocol::rtp::StreamIdentifier stream_;
};

}  // namespace

RtcpDestinationPipelineHeadCreator::RtcpDestinationPipelineHeadCreator(
    std::shared_ptr<const protocol::rtcp::RtcpPipelineHeadFactory> heads)
    : heads_(std::move(heads)) {}

std::shared_ptr<IRtcpDestinationPipelineHead>
RtcpDestinationPipelineHeadCreator::CreateRtcpDestinationOriginPipelineHead(
    const protocol::rtp::StreamIdentifier& streamId, uint32_t senderSsrc,
    const std::shared_ptr<protocol::rtcp::IRtcpDestinationOriginPipelineHeadInitialization>& initialization,
    const std::shared_ptr<protocol::rtcp::IRtcpDestinationOrigin>& origin,
    const std::shared_ptr<protocol::sdp::SdpMedia>& localMedia,
    const std::shared_ptr<protocol::sdp::SdpMedia>& remoteMedia,
    const std::shared_ptr<protocol::rtp::RtpStatisticsKeyLookup>& keyLookup,
    const std::shared_ptr<const RtpTimeSeriesBuilderFactory>& /*rtpTimeSeriesBuilderFactory*/,
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
    const protocol::bitrate::BitRateControlsType& controls, const std::shared_ptr<logging::Logger>& logger) const {
    return std::make_shared<KeptHead>(
        heads_->CreateOriginPipelineHead(streamId, protocol::rtcp::parsing::RtcpSenderSsrc{senderSsrc}, initialization,
                                         origin, localMedia, remoteMedia, keyLookup, controls, timeSeriesBuilderFactory,
                                         logger),
        streamId);
}

std::shared_ptr<IRtcpDestinationPipelineHead>
RtcpDestinationPipelineHeadCreator::CreateRtcpDestinationSubscriptionPipelineHead(
    const protocol::rtp::SubscriptionStreamIdentifier& subscriptionId, uint32_t senderSsrc,
    const std::vector<uint32_t>& mediaSsrcs,
    const std::shared_ptr<protocol::rtcp::IRtcpDestinationSubscriptionPipelineHeadInitialization>& initialization,
    const std::shared_ptr<protocol::rtcp::IRtcpDestinationSubscription>& subscription,
    const std::shared_ptr<protocol::rtcp::IRtcpSourceSubscription>& sourceSubscription,
    const std::shared_ptr<protocol::sdp::SdpMedia>& localMedia,
    const std::shared_ptr<protocol::sdp::SdpMedia>& remoteMedia,
    const std::shared_ptr<protocol::rtp::RtpStatisticsKeyLookup>& keyLookup,
    const std::shared_ptr<time::INtpTimeStampConverter>& ntpTimeStampConverter,
    const std::shared_ptr<const RtpTimeSeriesBuilderFactory>& /*rtpTimeSeriesBuilderFactory*/,
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
    const std::shared_ptr<logging::Logger>& logger) const {
    return std::make_shared<KeptHead>(
        heads_->CreateSubscriptionPipelineHead(
            subscriptionId, protocol::rtcp::parsing::RtcpSenderSsrc{senderSsrc},
            std::vector<protocol::sdp::SdpMediaSsrc>(mediaSsrcs.begin(), mediaSsrcs.end()), initialization,
            subscription, sourceSubscription, localMedia, remoteMedia, keyLookup, ntpTimeStampConverter,
            timeSeriesBuilderFactory, logger),
        subscription->GetIdentifier());
}

}  // namespace webrtc
}  // namespace tavrin
