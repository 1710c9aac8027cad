#include "Media/Stream/Transcoder/AudioFactory.h"

#include "Common/Disposable/DisposableWrapper.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Media/IMediaSource.h"
#include "Media/PayloadPipelineParameters.h"
#include "Media/PayloadPipelineParametersFactory.h"
#include "Media/ProcessedStreamFactory.h"
#include "Pipeline/DropPayloadFilter.h"
#include "Pipeline/PayloadPipelineBuilder2.h"
#include "Pipeline/PayloadPipelineFactory2.h"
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
#include <sstream>

namespace tavrin {
namespace media {
namespace stream {
namespace transcoder {
namespace {

using pipeline::MediaProtocol;

constexpr char kProcessorHandlerName[] = "AudioFactory::CreateProcessor";

bool IsAcceptedOutput(MediaProtocol protocol) {
    return protocol == MediaProtocol::kOpus || protocol == MediaProtocol::kMp4aLatm || protocol == MediaProtocol::kPcm;
}

}  // namespace

std::shared_ptr<webrtc::IStreamOrigin> AudioFactory::ConvertStream(const std::shared_ptr<webrtc::IStream>& stream,
                                                                   const AudioOptions& options) const {
    VerifyInputs(stream, options);
    const auto inputProtocols = webrtc::StreamHelper::GetMediaProtocols(stream);
    const MediaProtocol inputProtocol = inputProtocols.front();
    const auto subscription = streamFactory_->CreateStreamSubscription(stream);
    const auto inputSdp = subscription->GetSdp();
    const auto& outputStreamFactory = processedStreamFactory_->GetStreamFactory();

    if (options.outputMediaProtocol == inputProtocol) {
        const pipeline::PayloadIdentifier outputIdentifier(webrtc::StreamHelper::GetSsrc(subscription));
        const auto origin = outputStreamFactory->CreateStreamOrigin(inputSdp);
        origin->AddDisposable(std::make_unique<disposable::DisposableWrapper<>>(subscription));
        LogInfo(stream, origin, options, outputIdentifier);
        CreateSenderReportPipeline(stream, origin, outputIdentifier, options);
        return CreateProcessor(subscription, origin, options);
    }

    const auto ssrc = ssrcGenerator_->Generate();
    const pipeline::PayloadIdentifier outputIdentifier(ssrc);
    const auto outputSdp =
        ChangeAudioMediaProtocol(processedStreamFactory_->ChangeSdpSsrc(inputSdp, ssrc), options.outputMediaProtocol);
    const auto origin = outputStreamFactory->CreateStreamOrigin(outputSdp);
    origin->AddDisposable(std::make_unique<disposable::DisposableWrapper<>>(subscription));
    LogInfo(stream, origin, options, outputIdentifier);
    CreateSenderReportPipeline(stream, origin, outputIdentifier, options);

    const auto clockRate = pipeline::audio::Audio::Hertz(webrtc::StreamHelper::GetFirstClockRate(stream));
    const auto channels = pipeline::audio::AudioChannels::kMono;
    const bool allPcm = std::all_of(inputProtocols.begin(), inputProtocols.end(),
                                    [](MediaProtocol protocol) { return protocol == MediaProtocol::kPcm; });
    if (!allPcm) {
        const auto source = CreateDecoder(inputProtocol, subscription, origin);
        if (options.outputMediaProtocol == MediaProtocol::kPcm) {
            processedStreamFactory_->AttachMediaSourceToStream(source, origin);
        } else {
            CreateEncoder(source, origin, outputIdentifier, options.outputMediaProtocol, options, clockRate, channels);
        }
    } else {
        CreateEncoder(processedStreamFactory_->CreateMediaSource(subscription, origin), origin, outputIdentifier,
                      options.outputMediaProtocol, options, clockRate, channels);
    }
    return origin;
}

void AudioFactory::VerifyInputs(const std::shared_ptr<webrtc::IStream>& stream, const AudioOptions& options) const {
    if (const auto fault = TranscoderFactoryHelper::FindInputFault(
            *stream, IsAcceptedOutput(options.outputMediaProtocol), options.outputMediaProtocol)) {
        TAVRIN_THROW_PROCESSED_STREAM(*fault);
    }
}

std::shared_ptr<protocol::sdp::Sdp> AudioFactory::ChangeAudioMediaProtocol(
    const std::shared_ptr<protocol::sdp::Sdp>& sdp, pipeline::MediaProtocol outputMediaProtocol) const {
    using protocol::sdp::SdpDefaults;
    const auto row = TranscoderSdpRewriter::TryGetRow(
        {&SdpDefaults::kAudioPayloadTypes, &SdpDefaults::kAudioInternalPayloadTypes}, outputMediaProtocol);
    if (!row) {
        TAVRIN_THROW_PROCESSED_STREAM("outputMediaProtocol: [" << outputMediaProtocol << "] must be in the mapping");
    }
    const TranscoderSdpRewriter rewriter(sdpBuilderFactory_, sdpLineFactory_, sdp);
    if (rewriter.GetMediaSectionCount() != 1) {
        TAVRIN_THROW_PROCESSED_STREAM("Expected to find 1 media section in SDP, but found ["
                                      << rewriter.GetMediaSectionCount() << "]");
    }
    std::shared_ptr<protocol::sdp::Sdp> result;
    if (!rewriter.TryRewrite({{row->payloadType, outputMediaProtocol}}, row->clockRate, &result)) {
        TAVRIN_THROW_PROCESSED_STREAM("Failed to create SDP");
    }
    return result;
}

void AudioFactory::LogInfo(const std::shared_ptr<webrtc::IStream>& inputStream,
                           const std::shared_ptr<webrtc::IStreamOrigin>& outputStream, const AudioOptions& options,
                           const pipeline::PayloadIdentifier& outputIdentifier) const {
    std::ostringstream line;
    line << "Creating audio transcoded stream [";
    TranscoderFactoryHelper::PrintJoined(line, webrtc::StreamHelper::GetMediaProtocols(inputStream));
    line << ": ";
    TranscoderFactoryHelper::PrintJoined(line, webrtc::StreamHelper::GetSsrcs(inputStream));
    line << "] -> [" << options.outputMediaProtocol << ", playoutBuffer=";
    if (options.playoutBuffer) {
        line << options.playoutBuffer->count() << "ms";
    } else {
        line << "N/A";
    }
    line << ", outputSsrc=" << outputIdentifier.GetValue() << "] for input stream [" << *inputStream
         << "] --> output stream [" << *outputStream << "]";
    TAVRIN_LOG(logger_, Info) << line.str();
}

void AudioFactory::CreateSenderReportPipeline(const std::shared_ptr<webrtc::IStream>& inputStream,
                                              const std::shared_ptr<webrtc::IStreamOrigin>& outputOrigin,
                                              const pipeline::PayloadIdentifier& outputIdentifier,
                                              const AudioOptions& options) const {
    TranscoderSenderReportPipeline::Create(*processedStreamFactory_, inputStream, outputOrigin, outputIdentifier,
                                           options.playoutBuffer);
}

std::shared_ptr<webrtc::IStreamOrigin> AudioFactory::CreateProcessor(
    const std::shared_ptr<webrtc::IStreamSubscription>& subscription,
    const std::shared_ptr<webrtc::IStreamOrigin>& outputOrigin, const AudioOptions& options) const {
    const auto builder = payloadPipelineFactory_->CreatePayloadPipelineBuilder();
    if (options.playoutBuffer) {
        builder->AddFilter(processedStreamFactory_->CreatePlayoutBufferFilter(options.playoutBuffer->count()));
    }
    builder->AddFilter(processedStreamFactory_->CreateStreamSinkFilter(outputOrigin));
    const std::shared_ptr<pipeline::IPayloadPipeline2<pipeline::SharedPayloadFlow>> relay =
        builder->BuildPayloadPipeline();
    outputOrigin->AddDisposable(subscription->RegisterRtpMessageHandler(
        [relay](const std::shared_ptr<pipeline::Payload>& payload) {
            relay->ApplyFilters(payload);
            return true;
        },
        kProcessorHandlerName));
    return outputOrigin;
}

std::shared_ptr<IMediaSource> AudioFactory::CreateDecoder(
    pipeline::MediaProtocol inputProtocol, const std::shared_ptr<webrtc::IStreamSubscription>& subscription,
    const std::shared_ptr<disposable::IDisposableCollection>& disposables) const {
    const auto builder = payloadPipelineFactory_->CreatePayloadPipelineBuilder();
    for (const auto& filter : processedStreamFactory_->CreateAudioRtpDecoderFilters(
             webrtc::StreamHelper::GetPayloadTypeToMediaProtocolMapping(subscription))) {
        builder->AddFilter(filter);
    }
    const auto parameters = payloadPipelineParametersFactory_->CreateFromSubscription(subscription);
    builder->AddFilter(processedStreamFactory_->CreateOrderingFilter(parameters->orderingBufferDurationSubject, false));
    for (const auto& filter :
         processedStreamFactory_->CreateAudioDecoderFilters(inputProtocol, kDecodedMediaProtocol)) {
        builder->AddFilter(filter);
    }
    builder->AddFilter(
        std::make_shared<pipeline::DropPayloadFilter>(pipeline::DropPayloadFilter::kDropRtpCondition, logger_,
                                                      std::vector<std::string>{"audio decoder", "RTP dropper"}));
    return processedStreamFactory_->CreatePipelineMediaSource(subscription, disposables, builder);
}

void AudioFactory::CreateEncoder(const std::shared_ptr<IMediaSource>& source,
                                 const std::shared_ptr<webrtc::IStreamOrigin>& outputOrigin,
                                 const pipeline::PayloadIdentifier& outputIdentifier,
                                 pipeline::MediaProtocol outputMediaProtocol, const AudioOptions& options,
                                 const pipeline::audio::Audio::SampleRate& clockRate,
                                 pipeline::audio::AudioChannels channels) const {
    const auto payloadTypes =
        protocol::sdp::SdpAccessHelper::GetMediaProtocolToPayloadType(outputOrigin->GetSdp()->GetSdpMedias().front());
    const auto payloadType = payloadTypes.find(outputMediaProtocol);
    if (payloadType == payloadTypes.end()) {
        TAVRIN_THROW_PROCESSED_STREAM("outputMediaProtocol: [" << outputMediaProtocol << "] must be in the mapping");
    }
    const auto builder = payloadPipelineFactory_->CreatePayloadPipelineBuilder();
    builder->AddFilter(
        processedStreamFactory_->CreateDedicatedThreadFilter(TranscoderFactoryHelper::kEncoderThreadTag, false));
    builder->AddFilter(processedStreamFactory_->CreateSsrcChangingFilter(outputIdentifier));
    for (const auto& filter : processedStreamFactory_->CreateAudioEncoderFilters(
             kDecodedMediaProtocol, outputMediaProtocol, clockRate, channels)) {
        builder->AddFilter(filter);
    }
    if (options.playoutBuffer) {
        builder->AddFilter(processedStreamFactory_->CreatePlayoutBufferFilter(options.playoutBuffer->count()));
    }
    builder->AddFilter(processedStreamFactory_->CreateRtpEncoderFilter(payloadType->second));
    const auto renderDevice =
        processedStreamFactory_->AttachMediaSourceAndPipelineToStream(source, builder, outputOrigin);
    processedStreamFactory_->CreateStreamControlPayloadAdapter(renderDevice, outputOrigin);
}

}  // namespace transcoder
}  // namespace stream
}  // namespace media
}  // namespace tavrin
