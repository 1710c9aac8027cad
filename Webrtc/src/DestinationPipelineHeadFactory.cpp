#include "Webrtc/DestinationPipelineHeadFactory.h"

namespace tavrin {
namespace webrtc {

DestinationPipelineHeadFactory::DestinationPipelineHeadFactory(
    const std::shared_ptr<const IRtcpDestinationPipelineHeadFactory>& rtcpDestinationPipelineHeadFactory)
    : rtcpDestinationPipelineHeadFactory_(rtcpDestinationPipelineHeadFactory) {}

bool DestinationPipelineHeadFactory::TryCreatePipelineHeads(
    const std::shared_ptr<IStreamOrigin>& /*origin*/, const std::shared_ptr<IStreamSubscription>& subscription,
    const std::shared_ptr<protocol::sdp::SdpMedia>& localMedia,
    const std::shared_ptr<protocol::sdp::SdpMedia>& remoteMedia,
    const std::shared_ptr<threading::ThreadsafeDispatcher>& /*dispatcher*/,
    const std::shared_ptr<protocol::rtcp::IRtcpDestinationSubscriptionPipelineHeadInitialization>& initialization,
    const std::shared_ptr<time::INtpTimeStampConverter>& ntpTimeStampConverter,
    const std::shared_ptr<protocol::rtp::RtpStatisticsKeyLookup>& keyLookup,
    const std::shared_ptr<const RtpTimeSeriesBuilderFactory>& rtpTimeSeriesBuilderFactory,
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
    const std::shared_ptr<logging::Logger>& logger, std::shared_ptr<IRtcpDestinationPipelineHead>* rtcpHead,
    std::shared_ptr<IStreamSubscription>* pipelineSubscription) const {
    auto head = rtcpDestinationPipelineHeadFactory_->CreateRtcpPipelineHead(
        localMedia, localMedia, remoteMedia, initialization, subscription, ntpTimeStampConverter, keyLookup,
        rtpTimeSeriesBuilderFactory, timeSeriesBuilderFactory, logger);
    *rtcpHead = std::move(head);
    *pipelineSubscription = subscription;
    return true;
}

}  // namespace webrtc
}  // namespace tavrin
