#include "Media/Converter/SenderReportPipelineFactory.h"

#include "Common/Disposable/DisposableList.h"
#include "Common/Disposable/DisposableWrapper.h"
#include "Common/Event/EventHandler.h"
#include "Media/IRenderDevice.h"
#include "Media/PayloadPipelineRenderDeviceFactory.h"
#include "Media/RenderDeviceState.h"
#include "Pipeline/IPayloadPipeline2.h"
#include "Protocol/Rtcp/SenderReportPipelineFactory.h"
#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/IStreamSubscription.h"
#include "Webrtc/StreamOriginToRtcpSourceOriginAdapter.h"
#include "Webrtc/StreamSubscriptionToRtpMessageDestinationAdapter.h"
#include "Webrtc/ThreadDispatchedStreamManager.h"

namespace tavrin {
namespace media {
namespace converter {

std::unique_ptr<disposable::IDisposable> SenderReportPipelineFactory::CreateSenderReportPipeline(
    const protocol::rtp::parsing::RtpSsrc& ssrc, const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
    const std::shared_ptr<webrtc::IStreamOrigin>& origin,
    const std::shared_ptr<webrtc::IStreamSubscription>& subscription, const std::shared_ptr<logging::Logger>& logger,
    std::shared_ptr<webrtc::IStreamSubscription>* dispatchedSubscription,
    const boost::optional<std::shared_ptr<protocol::rtcp::IBitRateLimitationMonitor>>& monitor) const {
    const auto rtcpOrigin = std::make_shared<webrtc::StreamOriginToRtcpSourceOriginAdapter>(origin);
    auto disposables = std::make_unique<disposable::DisposableList>();

    *dispatchedSubscription =
        threadDispatchedStreamManager_->GetOrCreateThreadDispatchedStreamSubscription(subscription, dispatcher, logger);
    const auto& dispatched = *dispatchedSubscription;

    std::shared_ptr<pipeline::IPayloadPipeline2<pipeline::SharedPayloadFlow>> pipeline;
    disposables->AddDisposable(rtcpSenderReportPipelineFactory_->CreateSenderReportPipeline(
        dispatched->GetStreamSubscriptionId(), ssrc, dispatcher, dispatched->GetSdp(), rtcpOrigin, monitor, logger,
        &pipeline));

    const auto device = payloadPipelineRenderDeviceFactory_->CreatePayloadPipelineRenderDevice(
        std::make_shared<RenderDeviceState>(eventHandlerFactory_), pipeline, logger);
    disposables->AddDisposable(std::make_unique<disposable::DisposableWrapper<>>(device));

    const auto rtpDestination = std::make_shared<webrtc::StreamSubscriptionToRtpMessageDestinationAdapter>(dispatched);
    disposables->AddDisposable(std::make_unique<disposable::DisposableWrapper<>>(rtpDestination));

    const std::weak_ptr<pipeline::IPayloadPipeline2<pipeline::SharedPayloadFlow>> weakPipeline = pipeline;
    disposables->AddDisposable(rtpDestination->RegisterRtpMessageHandler(
        [weakPipeline](const std::shared_ptr<pipeline::Payload>& payload) {
            const auto alive = weakPipeline.lock();
            if (!alive) {
                return false;
            }
            alive->ApplyFilters(payload);
            return true;
        },
        "Sender Report Pipeline"));
    return disposables;
}

}  // namespace converter
}  // namespace media
}  // namespace tavrin
