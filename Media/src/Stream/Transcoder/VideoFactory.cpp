/*
 * Produces a video stream in another format by assembling filter pipelines: a decoding half from
 * RTP packets to raw frames and an encoding half from raw frames back to RTP. Either half is left
 * out when I420 makes it needless. ConvertStream checks the input, builds the output description
 * under a fresh SSRC, creates the output from it, forwards the sender reports and then attaches
 * the media. The encoding half reads its payload type back from the output's description, so that
 * description must have its final formats before the output is created.
 */
#include "Media/Stream/Transcoder/VideoFactory.h"

#include "Common/Disposable/DisposableWrapper.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Media/IMediaSource.h"
#include "Media/PayloadPipelineParameters.h"
#include "Media/PayloadPipelineParametersFactory.h"
#include "Media/ProcessedStreamFactory.h"
#include "Media/Video/CodecFiltersFactory.h"
#include "Media/Video/VideoStreamInfo.h"
#include "Pipeline/DropPayloadFilter.h"
#include "Pipeline/PayloadPipelineBuilder2.h"
#include "Pipeline/PayloadPipelineFactory2.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilter.h"
#include "Protocol/Sdp/Sdp.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Protocol/Sdp/SdpDefaults.h"
#include "Protocol/Sdp/SsrcGenerator.h"
#include "Stream/Transcoder/TranscoderFactoryHelper.h"
#include "Stream/Transcoder/TranscoderSdpRewriter.h"
#include "Stream/Transcoder/TranscoderSenderReportPipeline.h"
#include "Webrtc/IStream.h"
#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/IStreamSubscription.h"
#include "Webrtc/StreamFactory.h"
#include "Webrtc/StreamHelper.h"

#include <algorithm>
#include <set>
#include <sstream>
#include <string>

namespace tavrin {
namespace media {
namespace stream {
namespace transcoder {
namespace {

using pipeline::MediaProtocol;

constexpr char kEncoderInputTag[] = "transcoder::Encoder-Input";
constexpr char kEncoderOutputTag[] = "transcoder::Encoder-Output";

// I420 is accepted although it is raw video: ConvertStream then ends the pipeline after the
// decoder and creates no encoder.
bool VideoFactoryIsAcceptedOutput(MediaProtocol protocol) {
    return protocol == MediaProtocol::kVp8 || protocol == MediaProtocol::kVp9 || protocol == MediaProtocol::kH264 ||
           protocol == MediaProtocol::kI420;
}

// The controller of every output takes its bit rates from the range alone.
const std::set<uint64_t>& NoThresholds() {
    // Static, because callers get a reference that has to outlive this call.
    static const std::set<uint64_t> kNone;
    return kNone;
}

}  // namespace

std::shared_ptr<webrtc::IStreamOrigin> VideoFactory::ConvertStream(const std::shared_ptr<webrtc::IStream>& stream,
                                                                   const VideoOptions& options) const {
    // Throws before the subscription and the output exist, so a refused stream leaves nothing
    // behind.
    VerifyInputs(stream, options);
    const auto subscription = streamFactory_->CreateStreamSubscription(stream);
    // This one value goes into the description, the media packets and the sender reports. If they
    // differed, a receiver could not match the packets or the reports to the stream it was told
    // about.
    const auto ssrc = ssrcGenerator_->Generate();
    const pipeline::PayloadIdentifier outputIdentifier(ssrc);
    const auto outputSdp = ChangeVideoMediaProtocolAndOptionallyAddFec(
        processedStreamFactory_->ChangeSdpSsrc(subscription->GetSdp(), ssrc), options.outputMediaProtocol,
        options.fecOptions);
    const auto origin = processedStreamFactory_->GetStreamFactory()->CreateStreamOrigin(outputSdp);
    // Ties the subscription to the output, which has to keep it for as long as media flows from
    // it.
    origin->AddDisposable(std::make_unique<disposable::DisposableWrapper<>>(subscription));

    const auto inputProtocols = webrtc::StreamHelper::GetMediaProtocols(stream);
    {
        std::ostringstream line;
        line << "Creating video transcoded stream [";
        TranscoderFactoryHelper::PrintJoined(line, inputProtocols);
        line << ": ";
        TranscoderFactoryHelper::PrintJoined(line, webrtc::StreamHelper::GetSsrcs(stream));
        line << "] -> [" << options.outputMediaProtocol
             << ", bitrate=" << static_cast<uint64_t>(options.encoderOptions.bitRate.GetValue()) << ", playoutBuffer=";
        if (options.playoutBuffer) {
            line << options.playoutBuffer->count() << "ms";
        } else {
            line << "N/A";
        }
        line << ", outputSsrc=" << outputIdentifier.GetValue() << "] for input stream [" << *stream
             << "] --> output stream [" << *origin << "]";
        TAVRIN_LOG(logger_, Info) << line.str();
    }
    // The two targets are logged independently, so both lines can appear. Options made by
    // WebrtcFactory set at most one of them.
    if (const auto& resampling = options.encoderOptions.frameRateResampling) {
        if (resampling->desiredIoFrameRatesRatio) {
            TAVRIN_LOG(logger_, Info) << "Transcoded stream will have downsampling I/O=["
                                      << resampling->desiredIoFrameRatesRatio->first << "/"
                                      << resampling->desiredIoFrameRatesRatio->second << "] and mode ["
                                      << resampling->downsamplingMode << "]";
        }
        if (resampling->desiredFrameRate) {
            TAVRIN_LOG(logger_, Info) << "Transcoded stream will be upsampled to [" << *resampling->desiredFrameRate
                                      << "] fps and mode [" << resampling->upsamplingMode << "]";
        }
    }
    // Done ahead of the choice below, so the reports are forwarded whichever of the three media
    // paths is taken.
    CreateSenderReportPipeline(stream, origin, outputIdentifier, options);

    // Read by the two encoder paths; the I420 output path has no use for it.
    video::VideoStreamInfo streamInfo;
    streamInfo.clockRate = webrtc::StreamHelper::GetClockRate(stream);
    // One compressed protocol is enough to need the decoder: I420 with VP8 gives false, I420 alone
    // gives true.
    const bool allI420 = std::all_of(inputProtocols.begin(), inputProtocols.end(),
                                     [](MediaProtocol protocol) { return protocol == MediaProtocol::kI420; });
    const bool outputI420 = options.outputMediaProtocol == MediaProtocol::kI420;
    // Tested before the input's format, so I420 to I420 also runs through the decoder pipeline.
    // That pipeline puts the output SSRC on the frames here, because no encoder follows to do it.
    if (outputI420) {
        processedStreamFactory_->AttachMediaSourceToStream(
            CreateDecoder(subscription, origin, options, outputIdentifier), origin);
    } else if (allI420) {
        // Raw frames need no decoding, so the subscription feeds the encoder directly.
        CreateEncoder(processedStreamFactory_->CreateMediaSource(subscription, origin), origin, outputIdentifier,
                      options.outputMediaProtocol, options, streamInfo);
    } else {
        // No identifier is passed to the decoder, since CreateEncoder changes the SSRC itself as
        // one of its first steps.
        CreateEncoder(CreateDecoder(subscription, origin, options, boost::none), origin, outputIdentifier,
                      options.outputMediaProtocol, options, streamInfo);
    }
    return origin;
}

void VideoFactory::VerifyInputs(const std::shared_ptr<webrtc::IStream>& stream, const VideoOptions& options) const {
    if (const auto fault = TranscoderFactoryHelper::FindInputFault(
            *stream, VideoFactoryIsAcceptedOutput(options.outputMediaProtocol), options.outputMediaProtocol)) {
        TAVRIN_THROW_PROCESSED_STREAM(*fault);
    }
}

// Makes the description the output is created with. The chosen format comes first, with its
// default payload type and clock rate, followed by RED and ULPFEC when FEC options are given.
// Throws unless there is exactly one media section, a default row for the format and a description
// that can be built.
std::shared_ptr<protocol::sdp::Sdp> VideoFactory::ChangeVideoMediaProtocolAndOptionallyAddFec(
    const std::shared_ptr<protocol::sdp::Sdp>& sdp, pipeline::MediaProtocol outputMediaProtocol,
    const std::optional<protocol::rtp::fec::FecOptions>& fecOptions) const {
    using protocol::sdp::SdpDefaults;
    const TranscoderSdpRewriter rewriter(sdpBuilderFactory_, sdpLineFactory_, sdp);
    // The rewriter changes the first section alone; with two, the second would keep the input's
    // formats.
    if (rewriter.GetMediaSectionCount() != 1) {
        TAVRIN_THROW_PROCESSED_STREAM("Expected to find 1 media section in SDP, but found ["
                                      << rewriter.GetMediaSectionCount() << "]");
    }
    const auto row = TranscoderSdpRewriter::TryGetRow({&SdpDefaults::kVideoPayloadTypes}, outputMediaProtocol);
    if (!row) {
        TAVRIN_THROW_PROCESSED_STREAM("outputMediaProtocol: [" << outputMediaProtocol << "] must be in the mapping");
    }
    // VP8 with FEC options gives three entries in this order: VP8, RED, ULPFEC. Without them the
    // list holds VP8 alone.
    std::vector<TranscoderSdpRewriter::Format> formats = {{row->payloadType, outputMediaProtocol}};
    if (fecOptions) {
        // Payload types named in the options win over the defaults, so numbers already settled
        // with the remote side are kept.
        formats.emplace_back(fecOptions->redPayloadType.value_or(SdpDefaults::kRedPayloadType), MediaProtocol::kRed);
        formats.emplace_back(fecOptions->fecPayloadType.value_or(SdpDefaults::kUlpFecPayloadType),
                             MediaProtocol::kUlpfec);
    }
    std::shared_ptr<protocol::sdp::Sdp> result;
    // The video format's clock rate is written for RED and ULPFEC too, as they travel in the same
    // RTP stream and share its timestamps.
    if (!rewriter.TryRewrite(formats, row->clockRate, &result)) {
        TAVRIN_THROW_PROCESSED_STREAM("Failed to create SDP");
    }
    return result;
}

void VideoFactory::CreateSenderReportPipeline(const std::shared_ptr<webrtc::IStream>& inputStream,
                                              const std::shared_ptr<webrtc::IStreamOrigin>& outputOrigin,
                                              const pipeline::PayloadIdentifier& outputIdentifier,
                                              const VideoOptions& options) const {
    TranscoderSenderReportPipeline::Create(*processedStreamFactory_, inputStream, outputOrigin, outputIdentifier,
                                           options.playoutBuffer);
}

// Builds the half that turns the subscription's packets into raw frames, as a source for an
// encoder or for the output itself. Pass an identifier only when the frames go straight to the
// output; with none they keep the SSRC they came with. The filters run in the order they are
// added, so a new one must be placed by the kind of payload it expects.
std::shared_ptr<IMediaSource> VideoFactory::CreateDecoder(
    const std::shared_ptr<webrtc::IStreamSubscription>& subscription,
    const std::shared_ptr<disposable::IDisposableCollection>& disposables, const VideoOptions& options,
    const boost::optional<pipeline::PayloadIdentifier>& outputIdentifier) const {
    const auto builder = payloadPipelineFactory_->CreatePayloadPipelineBuilder();
    // The payload types come from the subscription's own description, as the input's numbers need
    // not match those of the output.
    for (const auto& filter : processedStreamFactory_->CreateVideoRtpDecoderFilters(
             webrtc::StreamHelper::GetPayloadTypeToMediaProtocolMapping(subscription))) {
        builder->AddFilter(filter);
    }
    const auto parameters = payloadPipelineParametersFactory_->CreateFromSubscription(subscription);
    // Has to sit before the decoder: compressed video frames build on earlier ones, so packets
    // taken out of order would break the picture.
    builder->AddFilter(processedStreamFactory_->CreateOrderingFilter(parameters->orderingBufferDurationSubject, false));
    builder->AddFilter(
        processedStreamFactory_->CreateDynamicVideoDecoderFilter(kDecodedMediaProtocol, options.decoderOptions));
    // RTP payloads still in the pipeline after decoding are dropped here, so what follows deals
    // with decoded frames.
    builder->AddFilter(
        std::make_shared<pipeline::DropPayloadFilter>(pipeline::DropPayloadFilter::kDropRtpCondition, logger_,
                                                      std::vector<std::string>{"video decoder", "RTP dropper"}));
    if (outputIdentifier) {
        builder->AddFilter(processedStreamFactory_->CreateSsrcChangingFilter(*outputIdentifier));
    }
    builder->AddFilter(processedStreamFactory_->CreatePayloadControlKeyFrameFilter(subscription));
    return processedStreamFactory_->CreatePipelineMediaSource(subscription, disposables, builder);
}

// Builds the half from raw frames to RTP packets and attaches it to the output. The order is fixed
// by what each filter consumes: whole frames up to the encoder, fragments for the RTP encoder,
// then packets for FEC and the playout buffer.
void VideoFactory::CreateEncoder(const std::shared_ptr<IMediaSource>& source,
                                 const std::shared_ptr<webrtc::IStreamOrigin>& outputOrigin,
                                 const pipeline::PayloadIdentifier& outputIdentifier,
                                 pipeline::MediaProtocol outputMediaProtocol, const VideoOptions& options,
                                 const boost::optional<video::VideoStreamInfo>& streamInfo) const {
    // Read from the output's description and not from the defaults, so the packets carry the
    // number that was announced. It is looked up before a thread or a filter is created, so a
    // missing format fails early.
    const auto payloadTypes =
        protocol::sdp::SdpAccessHelper::GetMediaProtocolToPayloadType(outputOrigin->GetSdp()->GetSdpMedias().front());
    const auto payloadType = payloadTypes.find(outputMediaProtocol);
    if (payloadType == payloadTypes.end()) {
        TAVRIN_THROW_PROCESSED_STREAM("outputMediaProtocol: [" << outputMediaProtocol << "] must be in the mapping");
    }
    const auto& codecFilters = processedStreamFactory_->GetCodecFiltersFactory();
    const std::string identifierText = std::to_string(outputIdentifier.GetValue());
    // The encoder filters take the concrete thread filter as a parameter, hence the cast. The same
    // object must also be the first filter of this pipeline.
    const auto threadFilter = std::dynamic_pointer_cast<pipeline::threading::ProducerConsumerThreadFilter>(
        processedStreamFactory_->CreateDedicatedThreadFilter(TranscoderFactoryHelper::kEncoderThreadTag, false));

    const auto builder = payloadPipelineFactory_->CreatePayloadPipelineBuilder();
    // Comes first so that the costly encoding work after it leaves the thread that delivers the
    // frames.
    builder->AddFilter(threadFilter);
    // Ahead of the encoder filters, which are created for the output identifier and should meet
    // frames that already bear it.
    builder->AddFilter(processedStreamFactory_->CreateSsrcChangingFilter(outputIdentifier));
    // Without a period no periodic requests are generated. The filter must precede the encoder
    // that is to answer them.
    if (options.keyFramePeriod) {
        builder->AddFilter(processedStreamFactory_->CreateRequestKeyFrameGeneratorFilter(*options.keyFramePeriod));
    }
    // This monitor and the one after the encoder share the SSRC text and differ in their tag, so
    // comparing their rates shows how many frames the encoder drops or adds.
    builder->AddFilter(processedStreamFactory_->CreatePayloadsPerSecondMonitoringFilter(
        pipeline::MediaType::kVideo, {kEncoderInputTag, identifierText}));
    for (const auto& filter :
         codecFilters->CreateVideoEncoderFilters(threadFilter, kDecodedMediaProtocol, outputMediaProtocol,
                                                 outputIdentifier, options.encoderOptions, streamInfo)) {
        builder->AddFilter(filter);
    }
    // Placed before the fragmentizer so that it counts frames; after it, one large frame would
    // count as several payloads.
    builder->AddFilter(processedStreamFactory_->CreatePayloadsPerSecondMonitoringFilter(
        pipeline::MediaType::kVideo, {kEncoderOutputTag, identifierText}));
    for (const auto& filter : codecFilters->CreateFragmentizerFilters(outputMediaProtocol)) {
        builder->AddFilter(filter);
    }
    builder->AddFilter(processedStreamFactory_->CreateRtpEncoderFilter(payloadType->second));
    // FEC protects finished RTP packets, so its filters can come only after the RTP encoder.
    if (options.fecOptions) {
        for (const auto& filter : processedStreamFactory_->CreateFecEncoderFilters(*options.fecOptions, outputOrigin)) {
            builder->AddFilter(filter);
        }
    }
    // Last in line, so the FEC packets are held back together with the media they protect. The
    // count is in milliseconds, the unit of the option.
    if (options.playoutBuffer) {
        builder->AddFilter(processedStreamFactory_->CreatePlayoutBufferFilter(options.playoutBuffer->count()));
    }
    // The builder must be complete by now; the render device returned here is what the control
    // adapter and the bit rate controller below act on.
    const auto renderDevice =
        processedStreamFactory_->AttachMediaSourceAndPipelineToStream(source, builder, outputOrigin);
    processedStreamFactory_->CreateStreamControlPayloadAdapter(renderDevice, outputOrigin);
    // The range runs from the minimum to the encoder's own bit rate, which is therefore also the
    // ceiling. With 200000 and 1000000 the controller stays between those two.
    if (options.variableBitrate) {
        processedStreamFactory_->CreateBitRateController(
            outputOrigin, renderDevice,
            {static_cast<uint64_t>(options.minBitrate.GetValue()),
             static_cast<uint64_t>(options.encoderOptions.bitRate.GetValue())},
            NoThresholds(), logger_, boost::none);
    }
}

}  // namespace transcoder
}  // namespace stream
}  // namespace media
}  // namespace tavrin
