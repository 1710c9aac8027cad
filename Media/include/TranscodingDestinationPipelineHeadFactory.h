#pragma once

#include "Pipeline/MediaProtocol.h"
#include "Webrtc/IDestinationPipelineHeadFactory.h"

#include <memory>
#include <utility>
#include <vector>

namespace tavrin {
namespace disposable {
class DisposableFactory;
}  // namespace disposable
namespace webrtc {
class IDestinationPipelineHeadFactory;
}  // namespace webrtc
namespace media {
class TranscodingMediaProtocolResolver;

namespace converter {
class IStreamConversionStrategyLookup;
class SenderReportPipelineFactory;
}  // namespace converter
// Decorates the destination pipeline head factory of peer connections with the transcoding of sent streams:
// a stream that must be converted is sent from the converted stream's subscription; a stream produced in
// this process and sent as it is gets sender reports. One conversion per stream.
class TranscodingDestinationPipelineHeadFactory final : public webrtc::IDestinationPipelineHeadFactory {
public:
    TranscodingDestinationPipelineHeadFactory(
        const std::shared_ptr<media::converter::IStreamConversionStrategyLookup>& strategyLookup,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<webrtc::IDestinationPipelineHeadFactory>& destinationPipelineHeadFactory,
        const std::shared_ptr<media::converter::SenderReportPipelineFactory>& senderReportPipelineFactory,
        const std::shared_ptr<media::TranscodingMediaProtocolResolver>& protocolResolver)
        : strategyLookup_(strategyLookup),
          disposableFactory_(disposableFactory),
          destinationPipelineHeadFactory_(destinationPipelineHeadFactory),
          senderReportPipelineFactory_(senderReportPipelineFactory),
          protocolResolver_(protocolResolver) {}

    bool TryCreatePipelineHeads(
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
        std::shared_ptr<webrtc::IStreamSubscription>* pipelineSubscription) const override;

    const std::shared_ptr<media::converter::IStreamConversionStrategyLookup>& GetStrategyLookup() const {
        return strategyLookup_;
    }
    const std::shared_ptr<const disposable::DisposableFactory>& GetDisposableFactory() const {
        return disposableFactory_;
    }
    const std::shared_ptr<webrtc::IDestinationPipelineHeadFactory>& GetDestinationPipelineHeadFactory() const {
        return destinationPipelineHeadFactory_;
    }
    const std::shared_ptr<media::converter::SenderReportPipelineFactory>& GetSenderReportPipelineFactory() const {
        return senderReportPipelineFactory_;
    }
    const std::shared_ptr<media::TranscodingMediaProtocolResolver>& GetProtocolResolver() const {
        return protocolResolver_;
    }

private:
    bool TrySetupTranscoding(const std::vector<std::pair<pipeline::MediaProtocol, pipeline::MediaProtocol>>& pairs,
                             const std::shared_ptr<webrtc::IStreamSubscription>& subscription,
                             const std::shared_ptr<protocol::sdp::SdpMedia>& localMedia,
                             const std::shared_ptr<protocol::sdp::SdpMedia>& remoteMedia,
                             const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
                             const std::shared_ptr<logging::Logger>& logger,
                             std::shared_ptr<webrtc::IStreamSubscription>* subscriptionToUse) const;

    const std::shared_ptr<media::converter::IStreamConversionStrategyLookup> strategyLookup_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<webrtc::IDestinationPipelineHeadFactory> destinationPipelineHeadFactory_;
    const std::shared_ptr<media::converter::SenderReportPipelineFactory> senderReportPipelineFactory_;
    const std::shared_ptr<media::TranscodingMediaProtocolResolver> protocolResolver_;
};

}  // namespace media
}  // namespace tavrin
