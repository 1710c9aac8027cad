#include "Media/Stream/Exporting/TimeStampSplicerFactory.h"

#include "Common/Observable/ObservableFactory.h"
#include "DVR/PreAndPostRollRtpTimeStampSplicingFilter.h"
#include "Media/ProcessedStreamFactory.h"
#include "PayloadIdentifierFilter.h"
#include "Pipeline/Control/ControlPayloadType.h"
#include "Pipeline/GenericFilter.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadPipelineBuilder2.h"
#include "Pipeline/PayloadPipelineFactory2.h"
#include "Pipeline/RtpAtTimeBaseControlPayloadGeneratingFilter.h"
#include "Pipeline/TimeStampSequencesSplicingFilter.h"
#include "ProcessedStreamThrow.h"
#include "Protocol/Rtp/PayloadTimeStampFromRtpTimeStampFilter.h"
#include "Protocol/Sdp/SsrcGenerator.h"
#include "Stream/Exporting/StageHelper.h"
#include "Stream/Exporting/TimeStampSplicer.h"
#include "Webrtc/IStreamManager.h"
#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/IStreamSubscription.h"
#include "Webrtc/StreamFactory.h"
#include "Webrtc/StreamHelper.h"

namespace tavrin {
namespace media {
namespace stream {
namespace exporting {

std::shared_ptr<ITimeStampSplicer> TimeStampSplicerFactory::Create(const protocol::rtp::StreamIdentifier& input,
                                                                   const ITimeStampSplicer::Options& options) const {
    std::shared_ptr<webrtc::IStreamOrigin> inputOrigin;
    if (!streamManager_->TryGetStream(input, &inputOrigin)) {
        TAVRIN_THROW_PROCESSED_STREAM("Could not get timestamp splicer input stream ID [" << input << "]");
    }
    const auto subscription = streamManager_->SubscribeToStream(inputOrigin);
    const auto outputSsrc = ssrcGenerator_->Generate();
    const std::shared_ptr<TimeStampSplicer::RtpTimeStampSubject> subject =
        observableFactory_->CreateBehaviorSubject<uint64_t, std::exception>();
    const auto origin = processedStreamFactory_->GetStreamFactory()->CreateStreamOrigin(
        StageHelper::CopyDescriptionWithSsrc(*sdpBuilderFactory_, *sdpAdjuster_, subscription->GetSdp(), outputSsrc));
    // Read after the description's check, which names a stream of other than one section.
    const auto inputSsrc = webrtc::StreamHelper::GetSsrc(subscription);

    const auto splicing = std::make_shared<pipeline::TimeStampSequencesSplicingFilter>(
        payloadFactory_, controlPacketFactory_, logger_, pipeline::PayloadIdentifier(outputSsrc),
        options.enableThreadAsserter);
    std::function<void()> resetAction = [splicing] { splicing->ForceTimeStampSequenceStartOnNextPayload(); };

    const auto builder = payloadPipelineFactory_->CreatePayloadPipelineBuilder();
    builder->AddFilter(
        PayloadIdentifierFilter::CreatePayloadIdentifierFilter({pipeline::PayloadIdentifier(inputSsrc)}, logger_));
    builder->AddFilter(processedStreamFactory_->CreateSsrcChangingFilter(pipeline::PayloadIdentifier(outputSsrc)));
    builder->AddFilter(splicing);
    const auto clockRates = webrtc::StreamHelper::GetClockRates(origin);
    if (clockRates.empty()) {
        TAVRIN_THROW_PROCESSED_STREAM("Timestamp splicer input stream with SSRC ["
                                      << inputSsrc << "] does not contain any clock rate information");
    }
    const auto clockRate = webrtc::StreamHelper::GetFirstClockRate(origin);
    builder->AddFilter(processedStreamFactory_->CreateRtpTimeStampFromTimeStampFilter(clockRate, clockRates));
    if (options.enablePerPostRollProcessing) {
        builder->AddFilter(std::make_shared<dvr::PreAndPostRollRtpTimeStampSplicingFilter>(
            pipeline::MediaType::kRtp, payloadFactory_, timeProvider_, logger_));
        builder->AddFilter(
            std::make_shared<protocol::rtp::PayloadTimeStampFromRtpTimeStampFilter>(clockRate, payloadFactory_));
    }
    builder->AddFilter(
        std::make_shared<pipeline::RtpAtTimeBaseControlPayloadGeneratingFilter>(controlPacketFactory_, logger_));
    builder->AddFilter(std::make_shared<pipeline::GenericFilter>(
        [subject](pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) {
            if (payload->GetMediaType() == pipeline::MediaType::kControl) {
                const auto& control = payload->GetPayloadInfo().GetControlInfo();
                if (control.GetControlPayloadType() == pipeline::control::ControlPayloadType::kRtpAtTimeBase) {
                    subject->OnNext(control.GetUint64Value());
                }
            }
            sink(payload);
        },
        "RTP at timebase relay"));
    builder->AddFilter(processedStreamFactory_->CreateStreamSinkFilter(origin, true));
    StageHelper::AttachPipeline(subscription, builder->BuildPayloadPipeline(), "");
    streamManager_->InsertStream(origin);

    return std::make_shared<TimeStampSplicer>(subscription, options, origin, subject, std::move(resetAction));
}

}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
