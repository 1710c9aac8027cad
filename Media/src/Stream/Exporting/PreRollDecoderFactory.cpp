/*
 * Builds a stage that republishes a video stream under a new SSRC, either decoded ahead of time or
 * as re-packetized RTP. An outer pipeline unpacks the input's RTP, sets the new SSRC, adds video
 * information and ends in a switching filter. That filter hands each payload to one of two inner
 * pipelines, and changes over only at key frames unless decoding is always on. Both inner
 * pipelines share one sequence number rewriter and one sink, so the output origin sees a single
 * continuous stream. The origin is inserted in the stream manager only after the pipeline is
 * attached.
 */
#include "Media/Stream/Exporting/PreRollDecoderFactory.h"

#include "Common/Logging/LogStatement.h"
#include "Common/System/Checks.h"
#include "Media/ProcessedStreamFactory.h"
#include "Media/Stream/ProcessedStreamSdpMediaBuilder.h"
#include "Media/Video/CodecFiltersFactory.h"
#include "Media/Video/DecoderOptions.h"
#include "PayloadIdentifierFilter.h"
#include "Pipeline/ExtendedMediaMarker.h"
#include "Pipeline/GenericFilter.h"
#include "Pipeline/IPayloadPipeline2.h"
#include "Pipeline/MediaMarker.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/PayloadPipelineBuilder2.h"
#include "Pipeline/PayloadPipelineFactory2.h"
#include "Pipeline/Video/VideoMediaMarker.h"
#include "Pipeline/Video/VideoPayloadInfo.h"
#include "ProcessedStreamThrow.h"
#include "Protocol/Sdp/Sdp.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Protocol/Sdp/SdpBuilder.h"
#include "Protocol/Sdp/SdpBuilderFactory.h"
#include "Protocol/Sdp/SsrcGenerator.h"
#include "Protocol/Sdp/XSdpOriginationValueType.h"
#include "Stream/Exporting/PreRollDecoder.h"
#include "Stream/Exporting/StageHelper.h"
#include "Webrtc/IStreamManager.h"
#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/IStreamSubscription.h"
#include "Webrtc/StreamFactory.h"
#include "Webrtc/StreamHelper.h"

#include <chrono>
#include <string>

namespace tavrin {
namespace media {
namespace stream {
namespace exporting {
namespace {

using PreRollPipeline = pipeline::IPayloadPipeline2<pipeline::SharedPayloadFlow>;

// In microseconds, so 333 ms; it is handed to the decoder as its throttling interval for key frame
// requests.
constexpr std::chrono::microseconds kPreRollKeyFrameRequestThrottlingInterval{333000};

// Create refuses a protocol outside these three before it touches any stream.
bool PreRollDecoderAcceptsInput(pipeline::MediaProtocol protocol) {
    return protocol == pipeline::MediaProtocol::kVp8 || protocol == pipeline::MediaProtocol::kVp9 ||
           protocol == pipeline::MediaProtocol::kH264;
}

// Despite the name, this tests only for a video key frame and not for the pre-roll flag; callers
// combine it with IsFlaggedPreRoll. The media type is tested first, so video information is read
// from video payloads only.
bool IsPreRollKeyFrame(const pipeline::Payload& payload) {
    const auto& info = payload.GetPayloadInfo();
    return info.GetMediaType() == pipeline::MediaType::kVideo &&
           (static_cast<uint8_t>(info.GetVideoInfo().marker) &
            static_cast<uint8_t>(pipeline::video::VideoMediaMarker::kKeyFrame)) != 0;
}

bool IsFlaggedPreRoll(const pipeline::Payload& payload) {
    // A bit test and not a comparison, since the marker may carry other flags next to this one.
    return (static_cast<uint8_t>(payload.GetExtendedMarker()) &
            static_cast<uint8_t>(pipeline::ExtendedMediaMarker::kPreRoll)) != 0;
}

// Numbers every non-control payload on from the first one's number, whichever sub-pipeline it
// comes from: the decoder makes frames of packets, so the input's numbers do not carry over.
class PreRollSequenceNumberRewriter {
public:
    // With first number 100, a following payload numbered 7 leaves as 101 and the next as 102,
    // whatever their own numbers were. The first payload is forwarded unchanged and sets the base.
    void Apply(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) {
        // Control payloads pass untouched and use up no number, so they leave no gap in the media
        // numbering.
        if (payload->GetMediaType() == pipeline::MediaType::kControl) {
            sink(payload);
            return;
        }
        if (!started_) {
            started_ = true;
            last_ = payload->GetSequenceNumber();
            sink(payload);
            return;
        }
        // Counts in 64 bits, with no wrap at 16 bits here.
        ++last_;
        // Builds a new payload with the new number instead of altering the shared one.
        sink(pipeline::PayloadBuilder(payload).WithSequenceNumber(last_).BuildPayload());
    }

private:
    bool started_ = false;
    uint64_t last_ = 0;
};

}  // namespace

std::shared_ptr<IPreRollDecoder> PreRollDecoderFactory::Create(const protocol::rtp::StreamIdentifier& input,
                                                               const IPreRollDecoder::Options& options) const {
    if (!PreRollDecoderAcceptsInput(options.inputProtocol)) {
        TAVRIN_THROW_PROCESSED_STREAM("Options validation failed: Unsupported input protocol ["
                                      << options.inputProtocol << "]. Full options: [" << options << "]");
    }
    std::shared_ptr<webrtc::IStreamOrigin> inputOrigin;
    if (!streamManager_->TryGetStream(input, &inputOrigin)) {
        TAVRIN_THROW_PROCESSED_STREAM("Could not get pre-roll decoder input stream ID [" << input << "]");
    }
    const auto subscription = streamManager_->SubscribeToStream(inputOrigin);
    const auto inputSsrc = webrtc::StreamHelper::GetSsrc(subscription);
    const auto outputSsrc = ssrcGenerator_->Generate();

    std::string label;
    boost::optional<std::string> outputLabel;
    // The label is optional: without one, outputLabel stays empty and the output section is
    // described without a label.
    if (webrtc::StreamHelper::TryGetLabel(subscription, &label)) {
        outputLabel = label;
    }
    auto protocols = webrtc::StreamHelper::GetMediaProtocols(subscription);
    // The output offers the input's protocols plus the pre-decoded one, because the stage can
    // switch between both forms while running and a single description must cover them.
    protocols.push_back(kPreDecodedMediaProtocol);
    const auto mediaBuilder = processedStreamSdpMediaBuilderFactory_->Create();
    mediaBuilder->WithIndexInParentSdp(0)
        .AddMediaSection(protocols, ProcessedStreamSdpMediaBuilder::ShouldAddFecPayloadTypes::kNo)
        .AddOriginAttributes(protocol::sdp::XSdpOriginationValueType::kPreDecoding)
        .AddOutputSsrcSection(outputSsrc, outputLabel);
    const auto sdpBuilder = sdpBuilderFactory_->CreateSdpBuilder();
    sdpBuilder->AddSdpMediaBuilder(mediaBuilder->BuildSdpMedia());
    const auto origin = processedStreamFactory_->GetStreamFactory()->CreateStreamOrigin(sdpBuilder->BuildSdp());

    // Held by shared pointer so that the filter's copyable callback always works on the same
    // counter. One filter object goes into both inner pipelines; two counters would make the
    // numbers jump at each switch.
    const auto rewriter = std::make_shared<PreRollSequenceNumberRewriter>();
    const auto sequenceNumbers = std::make_shared<pipeline::GenericFilter>(
        [rewriter](pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) {
            rewriter->Apply(payload, sink);
        },
        "Sequence number rewriting filter");
    // Also shared by both inner pipelines, so either branch delivers to the same origin.
    const auto streamSink = processedStreamFactory_->CreateStreamSinkFilter(origin, true);

    video::DecoderOptions decoderOptions;
    decoderOptions.hardwareAcceleratedDecodingMode = options.hardwareAcceleratedDecodingMode;
    decoderOptions.keyFrameRequestThrottlingInterval = kPreRollKeyFrameRequestThrottlingInterval;
    decoderOptions.handleApplicationBackgrounding = options.resetVideoDecoderIfNecessaryWhenAppIsBackgrounding;
    const auto decoding = payloadPipelineFactory_->CreatePayloadPipelineBuilder();
    decoding->AddFilter(
        processedStreamFactory_->CreateDynamicVideoDecoderFilter(kPreDecodedMediaProtocol, decoderOptions));
    // Marks each non-control payload that leaves the decoder as the last packet of its frame,
    // since a decoded frame is no longer spread over several packets.
    decoding->AddFilter(std::make_shared<pipeline::GenericFilter>(
        [](pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) {
            if (payload->GetMediaType() == pipeline::MediaType::kControl) {
                sink(payload);
                return;
            }
            sink(
                pipeline::PayloadBuilder(payload).WithMarker(pipeline::MediaMarker::kLastPacketInFrame).BuildPayload());
        },
        "Last packet in frame setter filter"));
    decoding->AddFilter(sequenceNumbers);
    decoding->AddFilter(streamSink);
    const std::shared_ptr<PreRollPipeline> preDecode = decoding->BuildPayloadPipeline();

    const auto sdp = origin->GetSdp();
    // Tested before front() is called below, which requires a non-empty list.
    if (!sdp || sdp->GetSdpMedias().empty()) {
        TAVRIN_CHECK(false, "SDP contains no media sections");
    }
    const auto payloadTypes =
        protocol::sdp::SdpAccessHelper::GetMediaProtocolToPayloadType(sdp->GetSdpMedias().front());
    // The number is looked up in the output's own description, so repacked payloads carry a type
    // that receivers of this stream can map. A protocol the input never offered is missing from
    // the map and throws, before the pipeline is attached or the stream inserted.
    const auto payloadType = payloadTypes.find(options.inputProtocol);
    if (payloadType == payloadTypes.end()) {
        TAVRIN_THROW_PROCESSED_STREAM("There is no mapping for [" << options.inputProtocol << "]");
    }
    const auto passing = payloadPipelineFactory_->CreatePayloadPipelineBuilder();
    // Packs RTP again, because the outer pipeline has already unpacked it before the switch.
    passing->AddFilter(processedStreamFactory_->CreateRtpEncoderFilter(payloadType->second));
    passing->AddFilter(sequenceNumbers);
    passing->AddFilter(streamSink);
    const std::shared_ptr<PreRollPipeline> passThrough = passing->BuildPayloadPipeline();

    const bool alwaysPreDecode = options.alwaysPreDecode;
    const auto logger = logger_;
    // Shared so that the callback, whose captures are const, can change the flag and every copy of
    // the callback sees the same state.
    const auto preDecoding = std::make_shared<bool>(false);
    // Without alwaysPreDecode the branch changes only at key frames, as a decoder cannot start in
    // the middle of a group of dependent frames. For example, a flagged key frame starts decoding,
    // later frames stay on that branch even if unflagged, and the first unflagged key frame
    // returns to passing through. Until a flagged key frame arrives, payloads pass through.
    const auto switching = std::make_shared<pipeline::GenericFilter>(
        [preDecode, passThrough, alwaysPreDecode, preDecoding, logger, outputSsrc](
            pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) {
            const bool video = payload->GetMediaType() == pipeline::MediaType::kVideo;
            // Payloads that cause no change, control payloads included, follow the branch
            // currently in use.
            bool decode = alwaysPreDecode;
            if (!alwaysPreDecode && *preDecoding) {
                decode = true;
                // The flag is cleared before dispatch, so this key frame itself already takes the
                // pass-through branch and its dependent frames follow it.
                if (video && !IsFlaggedPreRoll(*payload) && IsPreRollKeyFrame(*payload)) {
                    *preDecoding = false;
                    decode = false;
                    TAVRIN_LOG(logger, Info) << "[" << outputSsrc
                                             << "] detected key-frame which is no longer pre-roll, disabling "
                                                "pre-decoding. Payload: "
                                             << *payload;
                }
            } else if (!alwaysPreDecode && video && IsFlaggedPreRoll(*payload) && IsPreRollKeyFrame(*payload)) {
                *preDecoding = true;
                // Likewise the key frame that turns decoding on goes to the decoder itself, which
                // needs it as a starting point.
                decode = true;
                TAVRIN_LOG(logger, Info) << "[" << outputSsrc
                                         << "] detected key-frame which is pre-roll, enabling pre-decoding. Payload: "
                                         << *payload;
            }
            (decode ? preDecode : passThrough)->ApplyFilters(payload);
            // Also forwards the payload along the outer pipeline. The origin's sink sits in the
            // inner pipelines only, so this does not deliver it twice.
            sink(payload);
        },
        "Pre-decode/passthrough switching filter");

    const auto builder = payloadPipelineFactory_->CreatePayloadPipelineBuilder();
    // Selects by the input's SSRC and therefore precedes the SSRC change further down.
    builder->AddFilter(
        PayloadIdentifierFilter::CreatePayloadIdentifierFilter({pipeline::PayloadIdentifier(inputSsrc)}, logger_));
    for (const auto& filter : processedStreamFactory_->CreateRtpDecoderFilters(
             webrtc::StreamHelper::GetMediaType(origin),
             webrtc::StreamHelper::GetPayloadTypeToMediaProtocolMapping(origin))) {
        builder->AddFilter(filter);
    }
    builder->AddFilter(processedStreamFactory_->CreateSsrcChangingFilter(pipeline::PayloadIdentifier(outputSsrc)));
    // Placed ahead of the switch, which reads the key frame marker from the video information.
    builder->AddFilter(codecFiltersFactory_->CreateVideoInfoGeneratingFilter(options.inputProtocol));
    builder->AddFilter(switching);
    StageHelper::AttachPipeline(subscription, builder->BuildPayloadPipeline(), "");
    streamManager_->InsertStream(origin);
    return std::make_shared<PreRollDecoder>(subscription, options, origin);
}

}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
