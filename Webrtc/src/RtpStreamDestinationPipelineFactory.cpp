#include "Webrtc/RtpStreamDestinationPipelineFactory.h"

#include "Common/System/Checks.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Webrtc/StreamSubscriptionToRtpMessageDestinationAdapter.h"

#include <sstream>
#include <string>

namespace tavrin {
namespace webrtc {

namespace {

std::string MediaTypeText(const std::shared_ptr<protocol::sdp::SdpMedia>& media) {
    const auto& type = media->GetMediaLineValue()->GetMedia();
    if (type.IsUnknown()) {
        return "unknown";
    }
    std::ostringstream text;
    text << type.GetValue();
    return text.str();
}

}  // namespace

RtpStreamDestinationPipelineFactory::RtpStreamDestinationPipelineFactory(
    const std::shared_ptr<const IRtpStreamDestinationFactory>& destinationFactory,
    const std::shared_ptr<logging::Logger>& logger)
    : destinationFactory_(destinationFactory), logger_(logger) {}

template <typename MakePipeline>
std::unique_ptr<disposable::IDisposable> RtpStreamDestinationPipelineFactory::Create(
    const std::shared_ptr<IStreamSubscription>& subscription,
    const std::shared_ptr<protocol::sdp::SdpMedia>& localMedia, MakePipeline&& makePipeline) const {
    const auto subscriptionId = subscription->GetStreamSubscriptionId();
    const auto streamSdp = subscription->GetSdp();
    const auto streamMedia = streamSdp != nullptr && !streamSdp->GetSdpMedias().empty()
                                 ? streamSdp->GetSdpMedias().front()
                                 : std::shared_ptr<protocol::sdp::SdpMedia>();
    AssertValidInputs(streamSdp, streamMedia, localMedia);
    std::vector<protocol::sdp::SdpMediaSsrc> streamSsrcs;
    std::vector<protocol::sdp::SdpMediaSsrc> localSsrcs;
    GetSsrcs(streamMedia, localMedia, &streamSsrcs, &localSsrcs);

    IRtpStreamDestinationFactory::PipelineMap pipelines;
    pipelines.reserve(streamSsrcs.size());
    for (std::size_t i = 0; i < streamSsrcs.size(); ++i) {
        pipelines[streamSsrcs[i]] = makePipeline(subscriptionId, streamSsrcs[i], localSsrcs[i], streamMedia);
    }
    const auto destination = std::make_shared<StreamSubscriptionToRtpMessageDestinationAdapter>(subscription);
    return destinationFactory_->CreateStreamSubscriptionToRtpPipelinesAdapter(destination, std::move(pipelines));
}

std::unique_ptr<disposable::IDisposable>
RtpStreamDestinationPipelineFactory::CreateSocketEndingRtpStreamDestinationPipeline(
    const std::shared_ptr<IStreamSubscription>& subscription,
    const std::shared_ptr<protocol::sdp::SdpMedia>& localMedia,
    const std::shared_ptr<protocol::sdp::SdpMedia>& remoteMedia,
    const std::shared_ptr<network::ITimerFactory>& timerFactory,
    const std::shared_ptr<const RtpTimeSeriesBuilderFactory>& rtpTimeSeriesBuilderFactory,
    const std::shared_ptr<network::ISocketManager>& socketManager,
    const std::shared_ptr<protocol::stun::ActiveStunConnectionSelectionStrategy>& selectionStrategy,
    const std::shared_ptr<protocol::dtls::IDtlsContextManager>& dtlsContextManager,
    const PayloadFilterList& finalPayloadFilters, const std::shared_ptr<logging::Logger>& logger) const {
    const auto pipelineLogger =
        std::make_shared<logging::Logger>(logger_->GetName(), logger->GetKey(), logger->IgnoresKeyReduction());
    return Create(subscription, localMedia,
                  [&](const protocol::rtp::SubscriptionStreamIdentifier& id, uint32_t streamSsrc, uint32_t localSsrc,
                      const std::shared_ptr<protocol::sdp::SdpMedia>& streamMedia) {
                      return destinationFactory_->CreateSocketEndingRtpStreamDestinationPipeline(
                          id, streamSsrc, localSsrc, streamMedia, localMedia, remoteMedia, timerFactory, socketManager,
                          selectionStrategy, finalPayloadFilters, rtpTimeSeriesBuilderFactory, dtlsContextManager,
                          pipelineLogger);
                  });
}

std::unique_ptr<disposable::IDisposable>
RtpStreamDestinationPipelineFactory::CreateStreamEndingRtpStreamDestinationPipeline(
    const std::shared_ptr<IStreamSubscription>& subscription,
    const std::shared_ptr<protocol::sdp::SdpMedia>& localMedia,
    const std::shared_ptr<protocol::sdp::SdpMedia>& remoteMedia,
    const std::shared_ptr<const RtpTimeSeriesBuilderFactory>& rtpTimeSeriesBuilderFactory,
    const std::shared_ptr<protocol::rtp::IRtpMessageSource>& messageSource,
    const std::shared_ptr<logging::Logger>& logger) const {
    const auto pipelineLogger =
        std::make_shared<logging::Logger>(logger_->GetName(), logger->GetKey(), logger->IgnoresKeyReduction());
    return Create(subscription, localMedia,
                  [&](const protocol::rtp::SubscriptionStreamIdentifier& id, uint32_t streamSsrc, uint32_t localSsrc,
                      const std::shared_ptr<protocol::sdp::SdpMedia>& streamMedia) {
                      return destinationFactory_->CreateStreamEndingRtpStreamDestinationPipeline(
                          messageSource, id, streamSsrc, localSsrc, streamMedia, localMedia, remoteMedia,
                          rtpTimeSeriesBuilderFactory, std::to_string(streamSsrc), pipelineLogger);
                  });
}

void RtpStreamDestinationPipelineFactory::AssertValidInputs(
    const std::shared_ptr<protocol::sdp::Sdp>& streamSdp, const std::shared_ptr<protocol::sdp::SdpMedia>& streamMedia,
    const std::shared_ptr<protocol::sdp::SdpMedia>& localMedia) const {
    const std::size_t count = streamSdp != nullptr ? streamSdp->GetSdpMedias().size() : 0;
    TAVRIN_CHECK(count == 1,
                 "There should only be 1 media line in the media stream track, but we found [" << count << "].");
    const auto streamType = MediaTypeText(streamMedia);
    const auto localType = MediaTypeText(localMedia);
    TAVRIN_CHECK(
        streamMedia->GetMediaLineValue()->GetMedia() == localMedia->GetMediaLineValue()->GetMedia(),
        "Media type of subscription [" << streamType << "] and destination [" << localType << "] does not match");
}

void RtpStreamDestinationPipelineFactory::GetSsrcs(const std::shared_ptr<protocol::sdp::SdpMedia>& streamMedia,
                                                   const std::shared_ptr<protocol::sdp::SdpMedia>& localMedia,
                                                   std::vector<protocol::sdp::SdpMediaSsrc>* streamSsrcs,
                                                   std::vector<protocol::sdp::SdpMediaSsrc>* localSsrcs) const {
    *streamSsrcs = protocol::sdp::SdpAccessHelper::GetSsrcs(streamMedia);
    *localSsrcs = protocol::sdp::SdpAccessHelper::GetSsrcs(localMedia);
    TAVRIN_CHECK(!streamSsrcs->empty(), "Expected stream sdp to contain SSRC");
    TAVRIN_CHECK(!localSsrcs->empty(), "Expected media sdp to contain SSRC");
    TAVRIN_CHECK(streamSsrcs->size() == localSsrcs->size(),
                 "Expected number of media sdp SSRCs ["
                     << localSsrcs->size() << "] to match number of stream sdp SSRCs [" << streamSsrcs->size() << "]");
}

}  // namespace webrtc
}  // namespace tavrin
