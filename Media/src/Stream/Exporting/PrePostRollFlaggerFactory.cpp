/*
 * Assembles a stage that reads one existing stream and publishes a flagged copy under a new SSRC.
 * Create looks up and subscribes to the input, builds an output origin from the input's
 * description, and chains filters that end in a sink on that origin. The pipeline is attached to
 * the subscription before the origin is inserted in the stream manager. The returned object shares
 * the subjects and the filter with that pipeline, which is how a caller reaches the running stage.
 */
#include "Media/Stream/Exporting/PrePostRollFlaggerFactory.h"

#include "Common/Observable/ObservableFactory.h"
#include "DVR/PreAndPostRollFlaggingFilter.h"
#include "Media/ProcessedStreamFactory.h"
#include "PayloadIdentifierFilter.h"
#include "Pipeline/PayloadPipelineBuilder2.h"
#include "Pipeline/PayloadPipelineFactory2.h"
#include "ProcessedStreamThrow.h"
#include "Protocol/Sdp/SsrcGenerator.h"
#include "Stream/Exporting/PrePostRollFlagger.h"
#include "Stream/Exporting/StageHelper.h"
#include "Webrtc/IStreamManager.h"
#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/IStreamSubscription.h"
#include "Webrtc/StreamFactory.h"
#include "Webrtc/StreamHelper.h"

namespace tavrin {
namespace media {
namespace stream {
namespace exporting {

std::shared_ptr<IPrePostRollFlagger> PrePostRollFlaggerFactory::Create(
    const protocol::rtp::StreamIdentifier& input, const IPrePostRollFlagger::Options& options) const {
    std::shared_ptr<webrtc::IStreamOrigin> inputOrigin;
    // An unknown input throws here, before anything is subscribed or created, so there is nothing
    // to undo.
    if (!streamManager_->TryGetStream(input, &inputOrigin)) {
        TAVRIN_THROW_PROCESSED_STREAM("Could not get pre-post roll flagger input stream ID [" << input << "]");
    }
    const auto subscription = streamManager_->SubscribeToStream(inputOrigin);
    const auto outputSsrc = ssrcGenerator_->Generate();
    // The same two subjects go to the filter and to the returned object, so users of its getters
    // and the filter meet on one instance.
    const auto offsetSubject = observableFactory_->CreateSubject<std::chrono::microseconds, std::exception>();
    const auto durationSubject = observableFactory_->CreateSubject<std::chrono::microseconds, std::exception>();
    const auto origin = processedStreamFactory_->GetStreamFactory()->CreateStreamOrigin(
        StageHelper::CopyDescriptionWithSsrc(*sdpBuilderFactory_, *sdpAdjuster_, subscription->GetSdp(), outputSsrc));
    // Read after the description's check, which names a stream of other than one section.
    const auto inputSsrc = webrtc::StreamHelper::GetSsrc(subscription);

    const auto filter = dvr::PreAndPostRollFlaggingFilter::CreatePreAndPostRollFlaggingFilter(
        offsetSubject, durationSubject, payloadFactory_, logger_);
    // Capturing the shared pointer keeps the filter alive as long as the callback, so a reset is
    // still valid if the pipeline has been released.
    std::function<void()> resetAction = [filter] { filter->ForceSegmentRestartOnNextPayload(); };

    const auto builder = payloadPipelineFactory_->CreatePayloadPipelineBuilder();
    // Matches on the input's SSRC, so it has to come before the next filter, which replaces that
    // SSRC with the output's.
    builder->AddFilter(
        PayloadIdentifierFilter::CreatePayloadIdentifierFilter({pipeline::PayloadIdentifier(inputSsrc)}, logger_));
    builder->AddFilter(processedStreamFactory_->CreateSsrcChangingFilter(pipeline::PayloadIdentifier(outputSsrc)));
    builder->AddFilter(filter);
    // Added last, so that the origin receives payloads which already have the new SSRC and have
    // been through the flagging filter.
    builder->AddFilter(processedStreamFactory_->CreateStreamSinkFilter(origin, true));
    StageHelper::AttachPipeline(subscription, builder->BuildPayloadPipeline(), "");
    // Done after attaching, so whoever finds the stream through the manager finds one that already
    // has its pipeline.
    streamManager_->InsertStream(origin);

    return std::make_shared<PrePostRollFlagger>(subscription, offsetSubject, durationSubject, options,
                                                std::move(resetAction), origin);
}

}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
