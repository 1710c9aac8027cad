/*
 * Turns an MPEG-TS input stream into a new stream with one H.264, Opus or MP4A-LATM output.
 * Create() checks the options, subscribes to the input, describes the output in SDP under a fresh
 * SSRC, and chains filters from the input's packets to the output origin. The order in which
 * filters are added is the path each payload takes: decoding, optional reordering, depacketizing,
 * time stamping and RTP encoding. The pipeline is attached to the subscription before the new
 * origin is registered with the stream manager, so nobody can look up the stream before its
 * pipeline stands.
 */
#include "Media/Stream/Exporting/DepackagerFactory.h"

#include "Common/Logging/Logger.h"
#include "ForceMonotonicMediaTimeStampsFilter.h"
#include "Media/MpegTs/DepacketizerFilter.h"
#include "Media/PayloadPipelineParameters.h"
#include "Media/PayloadPipelineParametersFactory.h"
#include "Media/ProcessedStreamFactory.h"
#include "Media/RtpDecoderFilter.h"
#include "Media/Stream/ProcessedStreamSdpMediaBuilder.h"
#include "Media/Video/CodecFiltersFactory.h"
#include "Media/Video/H264AnnexBDepackagerFilter.h"
#include "Media/Video/H264BitStreamParser.h"
#include "Media/Video/H264NalUnitType.h"
#include "Media/Video/H264NalUnitTypeFilter.h"
#include "Media/Video/H264NalUnitTypeFilteringMode.h"
#include "PayloadIdentifierFilter.h"
#include "Pipeline/DropPayloadFilter.h"
#include "Pipeline/GenericFilter.h"
#include "Pipeline/PayloadPipelineBuilder2.h"
#include "Pipeline/PayloadPipelineFactory2.h"
#include "Pipeline/PayloadRewriter.h"
#include "Pipeline/TimeStampSequencesSplicingFilter.h"
#include "ProcessedStreamThrow.h"
#include "Protocol/Sdp/SdpBuilder.h"
#include "Protocol/Sdp/SdpBuilderFactory.h"
#include "Protocol/Sdp/SdpDefaults.h"
#include "Protocol/Sdp/SdpMedia.h"
#include "Protocol/Sdp/SsrcGenerator.h"
#include "Protocol/Sdp/XSdpOriginationValueType.h"
#include "Stream/Exporting/Depackager.h"
#include "Stream/Exporting/StageHelper.h"
#include "Webrtc/IStreamManager.h"
#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/IStreamSubscription.h"
#include "Webrtc/StreamFactory.h"
#include "Webrtc/StreamHelper.h"

#include <sstream>
#include <string>

namespace tavrin {
namespace media {
namespace stream {
namespace exporting {
namespace {

bool DepackagerAcceptsOutput(pipeline::MediaProtocol protocol) {
    return protocol == pipeline::MediaProtocol::kH264 || protocol == pipeline::MediaProtocol::kOpus ||
           protocol == pipeline::MediaProtocol::kMp4aLatm;
}

// Goes through the protocol's stream operator to get a std::string, because the conditional
// expression in Create()'s error message needs the same type as its other branch,
// std::string("none").
std::string DepackagerProtocolText(pipeline::MediaProtocol protocol) {
    std::ostringstream text;
    text << protocol;
    return text.str();
}

}  // namespace

// Throws on each failed check and never returns null. The options are checked before the stream
// lookup and the subscription, so bad options fail without touching any stream.
std::shared_ptr<IDepackager> DepackagerFactory::Create(const protocol::rtp::StreamIdentifier& input,
                                                       const IDepackager::Options& options) const {
    // The options carry a list, but the pipeline has a single output: none and two are both
    // refused. The call to front() further down relies on this check.
    if (options.outputProtocols.size() != 1) {
        TAVRIN_THROW_PROCESSED_STREAM("Options validation failed: Expected exactly one output protocol. Full options: ["
                                      << options << "]");
    }
    if (options.inputProtocol != pipeline::MediaProtocol::kMp2t) {
        TAVRIN_THROW_PROCESSED_STREAM("Options validation failed: Unsupported input protocol ["
                                      << options.inputProtocol << "]. Full options: [" << options << "]");
    }
    for (const auto protocol : options.outputProtocols) {
        if (!DepackagerAcceptsOutput(protocol)) {
            TAVRIN_THROW_PROCESSED_STREAM("Options validation failed: Unsupported output protocol ["
                                          << protocol << "]. Full options: [" << options << "]");
        }
    }
    const auto outputProtocol = options.outputProtocols.front();
    // Supplies the payload type number for the RTP encoder and the clock rate for the RTP time
    // stamps. An accepted protocol without a default entry ends here, still before any
    // subscription.
    const auto payloadType = protocol::sdp::SdpDefaults::TryGetPayloadTypeStructForMediaProtocol(outputProtocol);
    if (!payloadType) {
        TAVRIN_THROW_PROCESSED_STREAM("Couldn't get payload type struct for media protocol [" << outputProtocol << "]");
    }
    std::shared_ptr<webrtc::IStreamOrigin> inputOrigin;
    if (!streamManager_->TryGetStream(input, &inputOrigin)) {
        TAVRIN_THROW_PROCESSED_STREAM("Couldn't get depackager input stream ID [" << input << "]");
    }
    // The subscription comes before the protocol check because the input's protocols are read from
    // it. If the check throws, the local pointer gives up its reference on the way out.
    const auto subscription = streamManager_->SubscribeToStream(inputOrigin);
    const auto inputProtocols = webrtc::StreamHelper::GetMediaProtocols(subscription);
    // The test for an empty list comes first, since front() on an empty container is undefined.
    // Only the first protocol counts: an input listing MPEG-TS second is refused.
    if (inputProtocols.empty() || inputProtocols.front() != options.inputProtocol) {
        TAVRIN_THROW_PROCESSED_STREAM(
            "Unexpected media protocol for depackager input stream: ["
            << (inputProtocols.empty() ? std::string("none") : DepackagerProtocolText(inputProtocols.front()))
            << "]. Expected [" << options.inputProtocol << "]");
    }
    const auto inputProtocol = inputProtocols.front();
    const auto inputSsrc = webrtc::StreamHelper::GetSsrc(subscription);
    // This one value goes into the SDP and, as outputIdentifier, into the filters. The two must
    // agree, or the payloads would not match the SSRC that the output stream announces.
    const auto outputSsrc = ssrcGenerator_->Generate();
    std::string label;
    // Stays unset when the input has no label, which keeps "no label" distinct from a label that
    // is empty.
    boost::optional<std::string> outputLabel;
    if (webrtc::StreamHelper::TryGetLabel(subscription, &label)) {
        outputLabel = label;
    }

    const auto mediaBuilder = processedStreamSdpMediaBuilderFactory_->Create();
    mediaBuilder->WithIndexInParentSdp(0)
        .AddMediaSection(options.outputProtocols, ProcessedStreamSdpMediaBuilder::ShouldAddFecPayloadTypes::kYes)
        .AddOriginAttributes(protocol::sdp::XSdpOriginationValueType::kDepackaging)
        .AddOutputSsrcSection(outputSsrc, outputLabel);
    const auto sdpBuilder = sdpBuilderFactory_->CreateSdpBuilder();
    sdpBuilder->AddSdpMediaBuilder(mediaBuilder->BuildSdpMedia());
    const auto origin = processedStreamFactory_->GetStreamFactory()->CreateStreamOrigin(sdpBuilder->BuildSdp());

    const pipeline::PayloadIdentifier outputIdentifier(outputSsrc);
    // Created ahead of the chain because two places share it: the pipeline runs it and the reset
    // action calls it.
    const auto depacketizer = std::make_shared<mpegts::DepacketizerFilter>(bufferFactory_, payloadFactory_,
                                                                           timeProvider_, logger_, outputIdentifier);
    // Captures the shared pointer by value, so a reset remains callable even if the pipeline has
    // already gone. A reset reaches this filter alone; the other stages keep their state.
    std::function<void()> resetAction = [depacketizer] {
        depacketizer->ClearAccumulatedPacketizedElementaryStreamFragmentsOnNextPayload();
    };

    const auto builder = payloadPipelineFactory_->CreatePayloadPipelineBuilder();
    builder->AddFilter(
        PayloadIdentifierFilter::CreatePayloadIdentifierFilter({pipeline::PayloadIdentifier(inputSsrc)}, logger_));
    // The branches differ in ownership as well as in filters: packets are handed over for change
    // in place only when no ordering stage follows, since a stage that reorders has to hold on to
    // packets.
    if (options.enableReordering) {
        for (const auto& filter : processedStreamFactory_->CreateRtpDecoderFilters(
                 webrtc::StreamHelper::GetMediaType(subscription),
                 webrtc::StreamHelper::GetPayloadTypeToMediaProtocolMapping(subscription))) {
            builder->AddFilter(filter);
        }
    } else {
        // The steps up to the depacketizer pass each decoded packet on and never read it again: it is
        // handed over, so that the SSRC is changed where it lies.
        builder->AddFilter(
            std::make_shared<RtpDecoderFilter>(webrtc::StreamHelper::GetMediaType(subscription),
                                               webrtc::StreamHelper::GetPayloadTypeToMediaProtocolMapping(subscription),
                                               payloadFactory_, logger_, std::nullopt, std::nullopt, true));
    }
    // Ordering needs decoded packets and must come before the depacketizer, which joins fragments
    // from successive packets and so depends on their sequence. The buffer duration is passed as a
    // subject taken from the subscription's parameters, not as a fixed number.
    if (options.enableReordering) {
        builder->AddFilter(processedStreamFactory_->CreateOrderingFilter(
            payloadPipelineParametersFactory_->CreateFromSubscription(subscription)->orderingBufferDurationSubject,
            false));
    }
    // Built with the input SSRC, so it has to stand ahead of the filter that changes the SSRC.
    builder->AddFilter(
        std::make_shared<ForceMonotonicMediaTimeStampsFilter>(inputSsrc, logger_->Clone(), payloadFactory_));
    builder->AddFilter(
        std::make_shared<pipeline::DropPayloadFilter>(pipeline::DropPayloadFilter::kDropRtpCondition, logger_,
                                                      std::vector<std::string>{"mpeg-ts depackager", "RTP dropper"}));
    // From here on payloads carry the output identifier, the same one the depacketizer and the
    // splicing filter are constructed with.
    builder->AddFilter(processedStreamFactory_->CreateSsrcChangingFilter(outputIdentifier));
    builder->AddFilter(depacketizer);
    // Added whatever the output protocol is; only the stages in the following block depend on
    // H.264.
    builder->AddFilter(std::make_shared<video::H264AnnexBDepackagerFilter>(bufferFactory_, payloadFactory_,
                                                                           h264AnnexBParsingIteratorFactory_, logger_));
    // The blacklist mode removes the listed type and lets other NAL units through. Access unit
    // delimiters go before the fragmentizers run, so no fragments are made of units that would be
    // dropped anyway.
    if (outputProtocol == pipeline::MediaProtocol::kH264) {
        builder->AddFilter(std::make_shared<video::H264NalUnitTypeFilter>(
            h264BitStreamParserFactory_->Create(), logger_,
            std::unordered_set<video::H264NalUnitType>{video::H264NalUnitType::kAccessUnitDelimiter},
            video::H264NalUnitTypeFilteringMode::kBlacklist));
        for (const auto& filter : codecFiltersFactory_->CreateFragmentizerFilters(outputProtocol)) {
            builder->AddFilter(filter);
        }
    }
    // Has to come before the RTP time stamps are derived, so that they are computed from the
    // spliced time stamps and not from the raw ones.
    if (options.enableTimeStampSplicing) {
        builder->AddFilter(std::make_shared<pipeline::TimeStampSequencesSplicingFilter>(
            payloadFactory_, controlPacketFactory_, logger_, outputIdentifier, true));
    }
    // Converts media time into ticks of the output's clock, ahead of the encoder that needs them.
    // With a 90000 Hz clock, for example, two payloads 40 ms apart get RTP time stamps 3600 apart.
    builder->AddFilter(processedStreamFactory_->CreateRtpTimeStampFromTimeStampFilter(
        payloadType->clockRate, {{outputProtocol, payloadType->clockRate}}));
    builder->AddFilter(processedStreamFactory_->CreateRtpEncoderFilter(payloadType->payloadType));
    // The units go on handed over up to here, each stage changing them where they lie; the stages that
    // subscribe to the output get them as payloads of their own to keep.
    builder->AddFilter(std::make_shared<pipeline::GenericFilter>(
        [](pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) {
            pipeline::PayloadRewriter::EndHandOver(payload);
            sink(payload);
        },
        "depackager output"));
    builder->AddFilter(processedStreamFactory_->CreateStreamSinkFilter(origin, true));
    // The pipeline is tied to the subscription, which the returned object holds. Registering the
    // origin before this step would let others find a stream that nothing feeds yet.
    StageHelper::AttachPipeline(subscription, builder->BuildPayloadPipeline(), "");
    streamManager_->InsertStream(origin);

    return std::make_shared<Depackager>(inputProtocol, subscription, options, origin, std::move(resetAction));
}

}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
