#include "Media/TranscodingDestinationPipelineHeadFactory.h"

namespace tavrin {
namespace media {

bool TranscodingDestinationPipelineHeadFactory::TryCreatePipelineHeads(
    const std::shared_ptr<webrtc::IStreamOrigin>& origin,
    const std::shared_ptr<webrtc::IStreamSubscription>& subscription,
    const std::shared_ptr<protocol::sdp::SdpMedia>& localMedia,
    const std::shared_ptr<protocol::sdp::SdpMedia>& remoteMedia,
    const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
    const std::shared_ptr<protocol::rtcp::IRtcpDestinationSubscriptionPipelineHeadInitialization>& initialization,
    const std::shared_ptr<time::INtpTimeStampConverter>& ntpTimeStampConverter,
    const std::shared_ptr<protocol::rtp::RtpStatisticsKeyLookup>& keyLookup,
    const std::shared_ptr<const webrtc::RtpTimeSeriesBuilderFactory>& rtpTimeSeriesBuilderFactory,
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
    const std::shared_ptr<logging::Logger>& logger, std::shared_ptr<webrtc::IRtcpDestinationPipelineHead>* rtcpHead,
    std::shared_ptr<webrtc::IStreamSubscription>* pipelineSubscription) const {
    return destinationPipelineHeadFactory_->TryCreatePipelineHeads(
        origin, subscription, localMedia, remoteMedia, dispatcher, initialization, ntpTimeStampConverter, keyLookup,
        rtpTimeSeriesBuilderFactory, timeSeriesBuilderFactory, logger, rtcpHead, pipelineSubscription);
}

}  // namespace media
}  // namespace tavrin
