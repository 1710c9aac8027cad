/*
 * Turns one H264, Opus or AAC stream into an MPEG-TS stream with a new SSRC. After checking the
 * input it subscribes and builds one pipeline, whose filters depend on the codec: RTP is decoded
 * and ordered, the time line evened out, the media packed into transport packets and encoded as
 * RTP again for a new origin. The subscription owns the pipeline and feeds it through a handler
 * that refers to it weakly. RTCP sender reports bypass the pipeline and reach the same origin by a
 * short chain of their own.
 */
#include "Media/Stream/Exporting/PackagerFactory.h"

#include "Common/Disposable/DisposableWrapper.h"
#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Memory/BitReader.h"
#include "Common/Random/AlphaNumericRandomStringGenerator.h"
#include "FillerPayloadGeneratingFilter.h"
#include "ForceMonotonicMediaTimeStampsFilter.h"
#include "Media/Audio/AacFillerPayloadGenerator.h"
#include "Media/PayloadPipelineParameters.h"
#include "Media/PayloadPipelineParametersFactory.h"
#include "Media/ProcessedStreamFactory.h"
#include "Media/RtcpSenderReportStreamSinkFilter.h"
#include "Media/Stream/RequiresKeyFrameGeneratorFilter.h"
#include "Media/Video/CodecFiltersFactory.h"
#include "Media/Video/GolombCodeReader.h"
#include "Media/Video/H264AccessUnitDelimiterInserterFilter.h"
#include "Media/Video/H264AnnexBPackagerFilter.h"
#include "Media/Video/H264BitStreamParser.h"
#include "Media/Video/H264EmulationPreventionByteSkippingBitDecoder.h"
#include "Media/Video/H264NalUnitType.h"
#include "Media/Video/H264NalUnitTypeFilter.h"
#include "Media/Video/H264NalUnitTypeFilteringMode.h"
#include "PayloadIdentifierFilter.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Pipeline/DropPayloadFilter.h"
#include "Pipeline/FillerPayloadInsertionTriggeringFilter.h"
#include "Pipeline/Generic/Filter.h"
#include "Pipeline/IPayloadPipeline2.h"
#include "Pipeline/KeyFrameRequestThrottlingPayloadFilterFactory.h"
#include "Pipeline/PayloadPipelineBuilder2.h"
#include "Pipeline/PayloadPipelineFactory2.h"
#include "Pipeline/RequeueRequestHandlingFilter.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilter.h"
#include "ProcessedStreamThrow.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderReportPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderReportSsrcChangingFilter.h"
#include "Protocol/Rtp/DepaddingRtpStreamDestination.h"
#include "Protocol/Sdp/SdpDefaults.h"
#include "Protocol/Sdp/SdpStringReaderWriter.h"
#include "Protocol/Sdp/SsrcGenerator.h"
#include "Protocol/Sdp/XSdpOriginationValueType.h"
#include "Stream/Exporting/Packager.h"
#include "Stream/Exporting/StageHelper.h"
#include "Webrtc/IStreamManager.h"
#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/IStreamSubscription.h"
#include "Webrtc/StreamFactory.h"
#include "Webrtc/StreamHelper.h"

#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace stream {
namespace exporting {
namespace {

using PackagerReport = std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>;
using PackagerReportStage = pipeline::generic::Filter<const PackagerReport>;
using PackagerPipeline = pipeline::IPayloadPipeline2<pipeline::SharedPayloadFlow>;

// One second, passed to the throttle behind the key frame generator whatever period the options
// ask for.
constexpr std::chrono::microseconds kPackagerKeyFrameRequestThrottle{1000000};

// The protocols accepted here drive the branches in Create: H264 and AAC get filters of their own,
// and Opus takes the path without them. A protocol added here needs a look at each isH264 and
// isAac test.
bool PackagerAcceptsInput(pipeline::MediaProtocol protocol) {
    return protocol == pipeline::MediaProtocol::kH264 || protocol == pipeline::MediaProtocol::kOpus ||
           protocol == pipeline::MediaProtocol::kMp4aLatm;
}

// Hands the rewritten reports to the stream sink, whose values are not const.
class PackagerReportSink final : public pipeline::generic::ISink<const PackagerReport> {
public:
    explicit PackagerReportSink(std::shared_ptr<RtcpSenderReportStreamSinkFilter> sink) : sink_(std::move(sink)) {}
    // The const covers the shared pointer and not the packet it points to, so the packet itself
    // stays changeable for the sink.
    void Sink(const PackagerReport& report) override { sink_->Sink(report); }

private:
    const std::shared_ptr<RtcpSenderReportStreamSinkFilter> sink_;
};

}  // namespace

// Wrong options, an unknown stream and an unsupported codec are refused before the subscription is
// made. After that the order counts: the pipeline is built, tied to the subscription and fed, then
// the origin is published, and the sender reports are connected last.
std::shared_ptr<IPackager> PackagerFactory::Create(protocol::rtp::StreamIdentifier input,
                                                   const IPackager::Options& options) const {
    if (options.protocol != pipeline::MediaProtocol::kMp2t) {
        TAVRIN_THROW_PROCESSED_STREAM("Invalid options passed into PackagerFactory: " << options);
    }
    std::shared_ptr<webrtc::IStreamOrigin> inputOrigin;
    if (!streamManager_->TryGetStream(input, &inputOrigin)) {
        TAVRIN_THROW_PROCESSED_STREAM("Couldn't get packager input stream ID [" << input << "]");
    }
    // An input that lists no protocol at all is refused like one of another protocol.
    const auto inputProtocols = webrtc::StreamHelper::GetMediaProtocols(inputOrigin);
    // The first protocol listed decides. The test for an empty list has to come first, as front()
    // on an empty container is undefined; the message below keeps to the same rule.
    if (inputProtocols.empty() || !PackagerAcceptsInput(inputProtocols.front())) {
        std::ostringstream name;
        if (inputProtocols.empty()) {
            name << "none";
        } else {
            name << inputProtocols.front();
        }
        TAVRIN_THROW_PROCESSED_STREAM("Unsupported media protocol for packager input stream: [" << name.str() << "]");
    }
    const auto inputProtocol = inputProtocols.front();
    const auto subscription = streamManager_->SubscribeToStream(inputOrigin);
    const auto inputSsrc = webrtc::StreamHelper::GetSsrc(subscription);
    const pipeline::PayloadIdentifier inputIdentifier(inputSsrc);
    // The description, the SSRC changing filter and the report filter use this one value. If they
    // differed, a receiver could not match packets and reports to the described stream.
    const auto outputSsrc = ssrcGenerator_->Generate();
    const pipeline::PayloadIdentifier outputIdentifier(outputSsrc);

    const std::string text = StageHelper::WriteMpegTsDescription(subscription, outputSsrc,
                                                                 protocol::sdp::XSdpOriginationValueType::kPackaging,
                                                                 *alphaNumericRandomStringGenerator_);
    const auto mediaType = webrtc::StreamHelper::GetMediaType(subscription);
    const auto clockRate = webrtc::StreamHelper::GetFirstClockRate(subscription);
    const auto payloadType = protocol::sdp::SdpDefaults::kMpegTsPayloadType;
    std::shared_ptr<protocol::sdp::Sdp> sdp;
    if (!sdpStringReaderWriter_->TryFromString(text, &sdp) || !sdp) {
        TAVRIN_THROW_PROCESSED_STREAM("Failed to create SDP for packaged stream");
    }
    const auto origin = processedStreamFactory_->GetStreamFactory()->CreateStreamOrigin(sdp);

    // Opus sets neither flag, so it gets neither the filler filters nor the video ones.
    const bool isAac = inputProtocol == pipeline::MediaProtocol::kMp4aLatm;
    const bool isH264 = inputProtocol == pipeline::MediaProtocol::kH264;
    const auto mapping = webrtc::StreamHelper::GetPayloadTypeToMediaProtocolMapping(subscription);
    const auto builder = payloadPipelineFactory_->CreatePayloadPipelineBuilder();
    // Padding is taken off ahead of the decoders, since padding octets are not media.
    builder->AddFilter(
        std::make_shared<protocol::rtp::DepaddingRtpStreamDestination<pipeline::SharedPayloadFlow>>(logger_));
    builder->AddFilter(PayloadIdentifierFilter::CreatePayloadIdentifierFilter({inputIdentifier}, logger_));
    for (const auto& filter : isH264 ? processedStreamFactory_->CreateVideoRtpDecoderFilters(mapping)
                                     : processedStreamFactory_->CreateRtpDecoderFilters(mediaType, mapping)) {
        builder->AddFilter(filter);
    }
    // Late packets are put back in place before time stamps are forced to rise. The other way
    // round, a late packet would have its time altered although it only arrived late.
    builder->AddFilter(processedStreamFactory_->CreateOrderingFilter(
        payloadPipelineParametersFactory_->CreateFromSubscription(subscription)->orderingBufferDurationSubject, false));
    // Filler covers pauses in the audio. The trigger stands behind a dedicated thread and its
    // requeue requests go to that thread's dispatcher, so that requeued payloads enter the
    // pipeline by the same thread as the media.
    if (isAac) {
        const auto thread = processedStreamFactory_->CreateDedicatedThreadFilter("Packager", false);
        builder->AddFilter(thread);
        // The factory returns a general filter type, and the dispatcher is reachable only through
        // the concrete one. The cast gives null for any other type, which stops the creation here
        // instead of at the first requeued payload.
        const auto dispatcher = std::dynamic_pointer_cast<pipeline::threading::ProducerConsumerThreadFilter>(thread);
        TAVRIN_CHECK(dispatcher != nullptr, "The dedicated thread filter dispatches no requeued payloads");
        builder->AddFilter(pipeline::RequeueRequestHandlingFilter::CreateRequeueRequestHandlingFilter(
            pipeline::FillerPayloadInsertionTriggeringFilter::CreateFillerPayloadInsertionTriggeringFilter(
                timerFactory_, timeProvider_, eventHandlerFactory_, payloadFactory_, controlPacketFactory_, logger_,
                kTriggerInsertingInterval),
            dispatcher->GetPayloadProcessorDispatcher()));
        // Stands behind the trigger, whose control payloads it answers with AAC filler. The filler
        // carries the input's identifier, so the filters below treat it like received audio.
        builder->AddFilter(std::make_shared<FillerPayloadGeneratingFilter>(
            std::make_unique<audio::AacFillerPayloadGenerator>(bufferFactory_, payloadFactory_, inputIdentifier),
            logger_));
    } else {
        TAVRIN_LOG(logger_, Info) << "Filler generated filters are not implemented for MediaProtocol [" << inputProtocol
                                  << "]";
    }
    // Placed after the filler filters, so that received and generated payloads are held to one
    // rising time line.
    builder->AddFilter(
        std::make_shared<ForceMonotonicMediaTimeStampsFilter>(inputSsrc, logger_->Clone(), payloadFactory_));
    // A NAL unit may be spread over several RTP packets; the pieces are joined here because the
    // NAL unit filters further down need whole units.
    if (isH264) {
        for (const auto& filter : codecFiltersFactory_->CreateDefragmentizerFilters(inputProtocol)) {
            builder->AddFilter(filter);
        }
    }
    // Comes after decoding and joining: what is still RTP by now has not become media and must not
    // enter the transport stream.
    builder->AddFilter(
        std::make_shared<pipeline::DropPayloadFilter>(pipeline::DropPayloadFilter::kDropRtpCondition, logger_,
                                                      std::vector<std::string>{"mpeg-ts packager", "RTP dropper"}));
    if (isH264) {
        builder->AddFilter(codecFiltersFactory_->CreateVideoInfoGeneratingFilter(inputProtocol));
        builder->AddFilter(codecFiltersFactory_->CreateGapDetector(inputProtocol));
        // The generator and the throttle are added together or not at all, and the test also
        // guards reading the optional period. The throttle comes second, so that the generator's
        // requests have to pass it.
        if (options.keyframeRequestPeriod) {
            builder->AddFilter(std::make_shared<RequiresKeyFrameGeneratorFilter>(controlPacketFactory_,
                                                                                 *options.keyframeRequestPeriod));
            builder->AddFilter(codecFiltersFactory_->GetKeyFrameRequestThrottlingPayloadFilterFactory()
                                   ->CreateKeyFrameRequestThrottlingPayloadFilter(kPackagerKeyFrameRequestThrottle));
        }
    }
    // The change comes this late because the identifier filter at the head and the filler work
    // with the input's SSRC. From here on the payloads carry the output's.
    builder->AddFilter(processedStreamFactory_->CreateSsrcChangingFilter(outputIdentifier));
    // Both readers below share this decoder, so they skip the same bytes. H264 inserts a 03 after
    // two zero bytes where a start code could be mistaken: in 00 00 03 01 the 03 is not part of
    // the value.
    const std::shared_ptr<memory::IBitDecoder> bitDecoder =
        std::make_shared<video::H264EmulationPreventionByteSkippingBitDecoder>();
    // With a blacklist the set names what is dropped, and other unit types pass. Delimiters sent
    // by the source are removed before the next filter inserts its own; otherwise an access unit
    // could carry two.
    builder->AddFilter(std::make_shared<video::H264NalUnitTypeFilter>(
        std::make_shared<video::H264BitStreamParser>(logger_, std::make_shared<memory::BitReader>(logger_, bitDecoder),
                                                     std::make_shared<video::GolombCodeReader>(logger_, bitDecoder)),
        logger_, std::unordered_set<video::H264NalUnitType>{video::H264NalUnitType::kAccessUnitDelimiter},
        video::H264NalUnitTypeFilteringMode::kBlacklist));
    builder->AddFilter(std::make_shared<video::H264AccessUnitDelimiterInserterFilter>(bufferFactory_));
    // Delimiters are inserted while the payloads are still separate NAL units. Annex B packaging
    // then adds the start codes that mark where units begin in a byte stream, the form in which a
    // transport stream carries H264.
    builder->AddFilter(std::make_shared<video::H264AnnexBPackagerFilter>(bufferFactory_, payloadFactory_));
    builder->AddFilter(
        codecFiltersFactory_->CreateTransportProtocolPacketizerFilter(inputProtocol, pipeline::MediaProtocol::kMp2t));
    if (isH264) {
        builder->AddFilter(processedStreamFactory_->CreatePayloadControlKeyFrameFilter(subscription));
    }
    // RTP time is computed anew from the media time, since the monotonic filter may have moved
    // that time and filler payloads never had an RTP time stamp from the source.
    builder->AddFilter(processedStreamFactory_->CreateRtpTimeStampFromTimeStampFilter(
        clockRate, webrtc::StreamHelper::GetClockRates(subscription)));
    builder->AddFilter(processedStreamFactory_->CreateRtpEncoderFilter(payloadType));
    builder->AddFilter(processedStreamFactory_->CreateStreamSinkFilter(origin, true));
    const std::shared_ptr<PackagerPipeline> pipeline = builder->BuildPayloadPipeline();
    // This keeps the pipeline alive after Create returns: the local pointer ends with the call,
    // and the message handler below holds a weak one.
    subscription->AddDisposable(std::make_unique<disposable::DisposableWrapper<>>(pipeline));
    // Only the AAC pipeline contains the filler trigger this control payload is meant for. It is
    // sent before the message handler is registered, so it runs through the filters ahead of the
    // media.
    if (isAac) {
        // Starts the filler's clock before the first audio payload arrives.
        pipeline->ApplyFilters(controlPacketFactory_->CreatePacket(
            pipeline::control::ControlPayloadInfo(pipeline::control::ControlPayloadType::kFillerPayloadInsertionStart,
                                                  timeProvider_->GetSteadyClockTimePoint()),
            inputIdentifier));
    }
    // The subscription holds the pipeline as well as the handler's registration. A shared pointer
    // in the handler would keep the pipeline alive by itself; the weak one lets the subscription
    // decide when it ends.
    const std::weak_ptr<PackagerPipeline> weakPipeline = pipeline;
    subscription->AddDisposable(subscription->RegisterRtpMessageHandler(
        [weakPipeline](const std::shared_ptr<pipeline::Payload>& payload) {
            // The lock keeps the pipeline alive for the length of this call, even if its owner
            // lets go of it meanwhile. Once it is gone, the payload is not processed and the
            // handler answers false.
            const auto alive = weakPipeline.lock();
            if (!alive) {
                return false;
            }
            alive->ApplyFilters(payload);
            return true;
        },
        ""));
    // Published after the handler is registered, so that whoever looks the stream up finds one
    // that is already being fed.
    streamManager_->InsertStream(origin);

    // Sender reports go on under the output SSRC, so that a consumer can map the packaged stream's
    // RTP time to wall-clock time.
    const auto head = std::make_shared<protocol::rtcp::parsing::RtcpSenderReportSsrcChangingFilter>(outputSsrc);
    // The sink refers to the origin weakly. The origin holds the registration of the report
    // handler, and the handler holds this chain; a shared pointer back to the origin could close a
    // circle in which neither is released.
    head->SetSinkOnce(std::make_shared<PackagerReportSink>(
        std::make_shared<RtcpSenderReportStreamSinkFilter>(std::weak_ptr<webrtc::IStreamOrigin>(origin))));
    const std::shared_ptr<PackagerReportStage> reports = head;
    // The registration hangs on the origin, not on the subscription as the media handler's does,
    // so it ends with the output that the reports are for.
    origin->AddDisposable(subscription->RegisterSenderReportHandler(
        webrtc::StreamListener<PackagerReport>([reports](const PackagerReport& report) {
            reports->Sink(report);
            // The answer can always be true: the handler owns its chain through a shared pointer,
            // so unlike the pipeline above it cannot be gone when a report arrives.
            return true;
        })));
    return std::make_shared<Packager>(options, subscription, origin);
}

}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
