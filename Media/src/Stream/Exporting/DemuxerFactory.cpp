#include "Media/Stream/Exporting/DemuxerFactory.h"

#include "Common/Disposable/DisposableWrapper.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Random/AlphaNumericRandomStringGenerator.h"
#include "Common/System/Checks.h"
#include "Media/MpegTs/MpegTsDemultiplexerFilter.h"
#include "Media/ProcessedStreamFactory.h"
#include "Media/RtpDecoderFilter.h"
#include "PayloadIdentifierFilter.h"
#include "Pipeline/DropPayloadFilter.h"
#include "Pipeline/GenericFilter.h"
#include "Pipeline/IPayloadPipeline2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadPipelineBuilder2.h"
#include "Pipeline/PayloadPipelineFactory2.h"
#include "Pipeline/PayloadRewriter.h"
#include "ProcessedStreamThrow.h"
#include "Protocol/Sdp/SdpDefaults.h"
#include "Protocol/Sdp/SdpStringReaderWriter.h"
#include "Protocol/Sdp/SsrcGenerator.h"
#include "Protocol/Sdp/XSdpOriginationValueType.h"
#include "Stream/Exporting/Demuxer.h"
#include "Stream/Exporting/StageHelper.h"
#include "Webrtc/IStreamManager.h"
#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/IStreamSubscription.h"
#include "Webrtc/StreamFactory.h"
#include "Webrtc/StreamHelper.h"

#include <sstream>

namespace tavrin {
namespace media {
namespace stream {
namespace exporting {
namespace {

using DemuxerPipeline = pipeline::IPayloadPipeline2<pipeline::SharedPayloadFlow>;

// An output's road with the identifier the demultiplexer gives the payloads it keeps.
struct DemuxerFanOutEntry {
    pipeline::PayloadIdentifier identifier;
    std::shared_ptr<DemuxerPipeline> pipeline;
};

}  // namespace

std::shared_ptr<IDemuxer> DemuxerFactory::Create(const protocol::rtp::StreamIdentifier& input,
                                                 const IDemuxer::Options& options) const {
    const auto count = options.outputMediaTypes.size();
    if (count < 1 || count > 2) {
        TAVRIN_THROW_PROCESSED_STREAM("Number of output media types must be either 1 or 2, found [" << count << "] in ["
                                                                                                    << options << "]");
    }
    for (const auto type : options.outputMediaTypes) {
        if (type != pipeline::MediaType::kAudio && type != pipeline::MediaType::kVideo) {
            TAVRIN_THROW_PROCESSED_STREAM("Unsupported output media type [" << type << "]");
        }
    }
    if (options.protocol != pipeline::MediaProtocol::kMp2t) {
        TAVRIN_THROW_PROCESSED_STREAM("Unsupported mediaProtocol [" << options.protocol << "]");
    }
    std::shared_ptr<webrtc::IStreamOrigin> inputOrigin;
    if (!streamManager_->TryGetStream(input, &inputOrigin)) {
        TAVRIN_THROW_PROCESSED_STREAM("Could not get demuxer input stream [" << input << "]");
    }
    const auto subscription = processedStreamFactory_->CreateBoundStreamSubscription(inputOrigin);
    const auto inputSsrc = webrtc::StreamHelper::GetSsrc(subscription);
    const auto demultiplexer = std::make_shared<mpegts::MpegTsDemultiplexerFilter>(
        bufferFactory_, payloadFactory_, controlPacketFactory_, mpegTsPacketReader_, logger_,
        options.enableThreadAsserterInDemuxerFilter);

    const auto inputMediaType = webrtc::StreamHelper::GetMediaType(subscription);
    const auto clockRate = webrtc::StreamHelper::GetFirstClockRate(subscription);
    std::string label;
    const bool hasLabel = webrtc::StreamHelper::TryGetLabel(subscription, &label);
    const auto payloadType = protocol::sdp::SdpDefaults::kMpegTsPayloadType;

    std::vector<std::shared_ptr<webrtc::IStreamOrigin>> origins;
    std::vector<DemuxerFanOutEntry> outputPipelines;
    std::ostringstream added;
    for (const auto type : options.outputMediaTypes) {
        const auto ssrc = ssrcGenerator_->Generate();
        const pipeline::PayloadIdentifier identifier(ssrc);
        if (type == pipeline::MediaType::kVideo) {
            demultiplexer->RegisterVideoPayloadIdentifier(identifier);
        } else {
            demultiplexer->RegisterAudioPayloadIdentifier(identifier);
        }
        std::ostringstream text;
        text << "m=" << inputMediaType << " 1 RTP/AVPF " << payloadType << "\n"
             << "a=mid:" << inputMediaType << "\n"
             << "a=rtpmap:" << payloadType << " " << pipeline::MediaProtocol::kMp2t << "/" << clockRate << "\n"
             << "a=sendonly\n"
             << "a=x-origin\n"
             << "a=x-sdp-origination:" << protocol::sdp::XSdpOriginationValueType::kDemuxing << "\n"
             << "a=ssrc:" << ssrc << " cname:" << StageHelper::CreateCname(*alphaNumericRandomStringGenerator_) << "\n";
        if (hasLabel) {
            text << "a=ssrc:" << ssrc << " label:" << label << "\n";
        }
        std::shared_ptr<protocol::sdp::Sdp> sdp;
        TAVRIN_CHECK(sdpStringReaderWriter_->TryFromString(text.str(), &sdp) && sdp,
                     "Failed to create SDP [" << text.str() << "] for muxed stream");
        const auto origin = processedStreamFactory_->GetStreamFactory()->CreateStreamOrigin(sdp);
        origins.push_back(origin);

        const auto builder = payloadPipelineFactory_->CreatePayloadPipelineBuilder();
        builder->AddFilter(PayloadIdentifierFilter::CreatePayloadIdentifierFilter({identifier}, logger_));
        builder->AddFilter(processedStreamFactory_->CreateRtpEncoderFilter(payloadType));
        builder->AddFilter(processedStreamFactory_->CreateStreamSinkFilter(origin, true));
        outputPipelines.push_back({identifier, builder->BuildPayloadPipeline()});
        added << (added.tellp() > 0 ? ", " : "") << "[StreamId=" << origin->GetStreamId() << ", SSRC=" << ssrc << "]";
    }

    const auto head = payloadPipelineFactory_->CreatePayloadPipelineBuilder();
    // The demultiplexer takes each decoded packet over: handed over, it leaves as the same payload.
    head->AddFilter(std::make_shared<RtpDecoderFilter>(
        inputMediaType, webrtc::StreamHelper::GetPayloadTypeToMediaProtocolMapping(subscription), payloadFactory_,
        logger_, std::nullopt, std::nullopt, true));
    head->AddFilter(
        std::make_shared<pipeline::DropPayloadFilter>(pipeline::DropPayloadFilter::kDropRtpCondition, logger_,
                                                      std::vector<std::string>{"mpeg-ts demuxer", "RTP dropper"}));
    head->AddFilter(demultiplexer);
    // Every payload here is one the demultiplexer made for this call, and its identifier names at most
    // one output. The other outputs and the rest of this road see it first; the output it is for gets it
    // last, handed over, so that its encoder changes it where it lies.
    head->AddFilter(std::make_shared<pipeline::GenericFilter>(
        [outputPipelines](pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) {
            const DemuxerFanOutEntry* target = nullptr;
            for (const auto& output : outputPipelines) {
                if (target == nullptr && output.identifier == payload->GetPayloadIdentifier()) {
                    target = &output;
                    continue;
                }
                output.pipeline->ApplyFilters(payload);
            }
            sink(payload);
            if (target != nullptr) {
                if (payload->GetMediaType() != pipeline::MediaType::kControl) {
                    pipeline::PayloadRewriter::HandOver(payload);
                }
                target->pipeline->ApplyFilters(payload);
            }
        },
        "MPEG-TS demuxer fan-out"));
    const std::shared_ptr<DemuxerPipeline> pipeline = head->BuildPayloadPipeline();
    inputOrigin->AddDisposable(std::make_unique<disposable::DisposableWrapper<>>(pipeline));
    const std::weak_ptr<DemuxerPipeline> weakPipeline = pipeline;
    subscription->AddDisposable(subscription->RegisterRtpMessageHandler(
        [weakPipeline](const std::shared_ptr<pipeline::Payload>& payload) {
            const auto alive = weakPipeline.lock();
            if (!alive) {
                return false;
            }
            alive->ApplyFilters(payload);
            return true;
        },
        "Demuxer"));
    for (const auto& origin : origins) {
        streamManager_->InsertStream(origin);
    }
    TAVRIN_LOG(logger_, Info) << added.str() << " were added to Demuxer with input SSRC [" << inputSsrc << "]";
    return std::make_shared<Demuxer>(options, std::move(origins));
}

}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
