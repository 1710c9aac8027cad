/*
 * Converts an audio stream subscription into a new one that carries a given output protocol.
 * Convert writes an SDP for the new stream, creates the stream and subscribes to it, and then has
 * AudioConverter set up a pipeline that decodes the input's RTP, encodes it again and publishes it
 * on the new stream's origin. The parts that keep the conversion going are attached as disposables
 * to the returned subscription, so its lifetime governs theirs. The builder is shared between
 * steps: AudioConverter configures it, an observer may be added, and only then is the pipeline
 * built.
 */
#include "Media/Converter/AudioStreamConversionStrategy.h"

#include "Common/Disposable/DisposableWrapper.h"
#include "Common/Logging/Logger.h"
#include "Common/System/Checks.h"
#include "Media/Audio/IAudioPipelineBuilder.h"
#include "Media/Converter/AudioConverter.h"
#include "Media/Converter/SenderReportPipelineFactory.h"
#include "Media/Converter/StreamConversionStrategyHelper.h"
#include "Media/Converter/Utilities.h"
#include "Media/DataQualityRelay.h"
#include "Media/IRenderDevice.h"
#include "Media/PayloadPipelineObserverFactory.h"
#include "Media/PayloadPipelineParametersFactory.h"
#include "Media/RtpRenderDeviceAdapter.h"
#include "Media/RtpStreamDestinationFilter.h"
#include "Media/Stream/StreamControlPayloadAdapter.h"
#include "Pipeline/Payload.h"
#include "Protocol/Rtp/IRtpMessageSourceWithFeedback.h"
#include "Protocol/Sdp/Sdp.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Protocol/Sdp/SdpStringReaderWriter.h"
#include "Protocol/Sdp/XSdpOriginationValueType.h"
#include "Webrtc/IStreamManager.h"
#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/IStreamSubscription.h"
#include "Webrtc/StreamAdapterFactory.h"
#include "Webrtc/StreamHelper.h"

#include <ostream>
#include <sstream>

namespace tavrin {
namespace media {
namespace converter {

namespace {

// Publishes the encoded RTP payloads on the new stream's origin.
class RtpMessageSourceDestination final : public pipeline::ISharedPayloadFilter {
public:
    explicit RtpMessageSourceDestination(const std::shared_ptr<protocol::rtp::IRtpMessageSourceWithFeedback>& source)
        : source_(source) {}

    // The sink handler is ignored because this is the end of the chain: the payload goes out on
    // the source and is not passed to a further filter.
    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& /*sink*/) override {
        source_->PublishRtpMessage(payload);
    }
    void Print(std::ostream* stream) const override { *stream << "RtpMessageSourceDestination[]"; }

private:
    const std::shared_ptr<protocol::rtp::IRtpMessageSourceWithFeedback> source_;
};

// The start and end values only mark the limits of a range and are not protocols themselves, hence
// the strict comparisons. Compressed and uncompressed audio are two separate ranges, and a
// protocol in either one counts.
bool IsAudioProtocol(const pipeline::MediaProtocol& protocol) {
    return (protocol > pipeline::MediaProtocol::kCompressedAudioStart &&
            protocol < pipeline::MediaProtocol::kCompressedAudioEnd) ||
           (protocol > pipeline::MediaProtocol::kUncompressedAudioStart &&
            protocol < pipeline::MediaProtocol::kUncompressedAudioEnd);
}

// Wraps a shared object so that a subscription, which takes unique disposables, can hold a share
// in it.
template <typename T>
std::unique_ptr<disposable::IDisposable> AudioStreamConversionStrategyOwning(const std::shared_ptr<T>& object) {
    return std::make_unique<disposable::DisposableWrapper<>>(object);
}

}  // namespace

AudioStreamConversionStrategy::AudioStreamConversionStrategy(
    const pipeline::MediaProtocol& outputProtocol, const protocol::sdp::SdpRtpPayloadType& outputPayloadType,
    uint64_t clockRate, const std::shared_ptr<AudioConverter>& audioConverter,
    const std::shared_ptr<webrtc::IStreamManager>& streamManager,
    const std::shared_ptr<const webrtc::StreamAdapterFactory>& streamAdapterFactory,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
    const std::shared_ptr<const protocol::sdp::SdpStringReaderWriter>& sdpStringReaderWriter,
    const std::shared_ptr<environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
    const std::shared_ptr<SenderReportPipelineFactory>& senderReportPipelineFactory,
    const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
    const std::shared_ptr<AudioPipelineBuilderFactory>& audioPipelineBuilderFactory,
    const std::shared_ptr<PayloadPipelineParametersFactory>& payloadPipelineParametersFactory,
    const std::shared_ptr<PayloadPipelineObserverFactory>& payloadPipelineObserverFactory,
    const std::shared_ptr<logging::Logger>& logger)
    : outputProtocol_(outputProtocol),
      outputPayloadType_(outputPayloadType),
      clockRate_(clockRate),
      audioConverter_(audioConverter),
      streamManager_(streamManager),
      streamAdapterFactory_(streamAdapterFactory),
      disposableFactory_(disposableFactory),
      sdpStringReaderWriter_(sdpStringReaderWriter),
      timeProvider_(timeProvider),
      payloadFactory_(payloadFactory),
      senderReportPipelineFactory_(senderReportPipelineFactory),
      bufferFactory_(bufferFactory),
      audioPipelineBuilderFactory_(audioPipelineBuilderFactory),
      payloadPipelineParametersFactory_(payloadPipelineParametersFactory),
      payloadPipelineObserverFactory_(payloadPipelineObserverFactory),
      logger_(logger) {}

// One payload type that differs from the output protocol is enough. With Opus as the output, a
// stream that lists Opus and PCMU needs conversion, while one that lists Opus alone does not.
bool AudioStreamConversionStrategy::NeedsConversion(
    const std::shared_ptr<webrtc::IStreamSubscription>& subscription) const {
    const auto& medias = subscription->GetSdp()->GetSdpMedias();
    TAVRIN_CHECK_AT_LEVEL(medias.size() == 1, logging::LogLevel::Warn, "Stream must have one media track");
    const auto& media = medias.front();
    const auto& payloadTypes = media->GetMediaLineValue()->GetFormats().GetList();
    // An empty list would skip the loop and look like a stream that needs no conversion, so it is
    // ruled out first.
    TAVRIN_CHECK_AT_LEVEL(!payloadTypes.empty(), logging::LogLevel::Warn, "Must have at least one payload type");
    for (const auto payloadType : payloadTypes) {
        if (protocol::sdp::SdpAccessHelper::GetProtocol(media, payloadType) != outputProtocol_) {
            return true;
        }
    }
    return false;
}

// Returns the input itself when there is nothing to convert or when a needed protocol or payload
// type list is empty. Callers must therefore not assume that the result is a new subscription. The
// first media section receives the sender report registration, and the second is the source of the
// maximum bit rate.
std::shared_ptr<webrtc::IStreamSubscription> AudioStreamConversionStrategy::Convert(
    const std::shared_ptr<webrtc::IStreamSubscription>& input,
    const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
    const std::shared_ptr<protocol::sdp::SdpMedia>& firstMedia,
    const std::shared_ptr<protocol::sdp::SdpMedia>& secondMedia, const std::shared_ptr<logging::Logger>& logger) {
    if (!NeedsConversion(input)) {
        TAVRIN_DEBUG_ASSERT(false, "Attempt to convert a stream subscription that does not need to be converted");
        return input;
    }
    // Combines the name of this object's logger with the key and key reduction setting of the
    // caller's, so messages can be matched to the stream being converted.
    const auto conversionLogger =
        std::make_shared<logging::Logger>(logger_->GetName(), logger->GetKey(), logger->IgnoresKeyReduction());

    // The SSRC, cname and label are carried over from the input, so the new stream keeps the same
    // identity for its receivers.
    const protocol::sdp::SdpMediaSsrc ssrc = webrtc::StreamHelper::GetSsrc(input);
    std::string label;
    const bool hasLabel = webrtc::StreamHelper::TryGetLabel(input, &label);
    const std::string cname = webrtc::StreamHelper::GetCname(input);

    std::ostringstream text;
    // Describes a stream with one audio section and one payload type. With payload type 111 and
    // clock rate 48000, the media line ends in 111 and the rtpmap line reads 111, the protocol
    // name, a slash and 48000.
    text << "m=audio 2 RTP/AVPF " << outputPayloadType_ << "\n"
         << "a=mid:audio\n"
         << "a=rtpmap:" << outputPayloadType_ << " " << outputProtocol_ << "/" << clockRate_ << "\n"
         << "a=sendonly\n"
         << "a=x-origin\n"
         << "a=x-sdp-origination:" << protocol::sdp::XSdpOriginationValueType::kTranscoding << "\n"
         << "a=ssrc:" << ssrc << " cname:" << cname << "\n";
    // The label is optional, and its line is left out rather than written with an empty value.
    if (hasLabel) {
        text << "a=ssrc:" << ssrc << " label:" << label << "\n";
    }
    std::shared_ptr<protocol::sdp::Sdp> sdp;
    // Parsing must both report success and yield an object, because the SDP is used without a
    // further test.
    TAVRIN_CHECK(sdpStringReaderWriter_->TryFromString(text.str(), &sdp) && sdp,
                 "Failed to create SDP for [" << outputProtocol_ << "] stream");

    // The origin is the end on which converted RTP is published, and the subscription is the end
    // handed to the caller.
    const auto origin = streamManager_->CreateStream(sdp);
    std::shared_ptr<webrtc::IStreamSubscription> output = streamManager_->SubscribeToStream(origin);

    const auto inputProtocols = webrtc::StreamHelper::GetMediaProtocols(input);
    const auto inputPayloadTypes = webrtc::StreamHelper::GetRtpPayloadTypes(input);
    const auto outputProtocols = webrtc::StreamHelper::GetMediaProtocols(output);
    const auto outputPayloadTypes = webrtc::StreamHelper::GetRtpPayloadTypes(output);
    // The results are combined with &=, which doesn't short-circuit, so all four lists are tested
    // and each can log its own warning even after an earlier one has failed.
    bool listsUsable = StreamConversionStrategyHelper::TestIfVectorNonEmptyAndWarnIfNotOneElement(
        inputProtocols, "input media protocol", conversionLogger);
    listsUsable &= StreamConversionStrategyHelper::TestIfVectorNonEmptyAndWarnIfNotOneElement(
        inputPayloadTypes, "input RTP payload type", conversionLogger);
    listsUsable &= StreamConversionStrategyHelper::TestIfVectorNonEmptyAndWarnIfNotOneElement(
        outputProtocols, "output media protocol", conversionLogger);
    listsUsable &= StreamConversionStrategyHelper::TestIfVectorNonEmptyAndWarnIfNotOneElement(
        outputPayloadTypes, "output RTP payload types", conversionLogger);
    // Calling front on an empty vector is undefined, so this return has to come before the values
    // are read. Lists with more than one element pass, and their first element is used.
    if (!listsUsable) {
        return input;
    }
    const auto inputProtocol = inputProtocols.front();
    const auto inputPayloadType = inputPayloadTypes.front();
    const auto outputProtocol = outputProtocols.front();
    const auto outputPayloadType = outputPayloadTypes.front();
    // The protocol has made a round trip through the SDP text and the stream manager. A mismatch
    // would mean that the pipeline encodes something other than what the stream announces.
    TAVRIN_CHECK(outputProtocol == outputProtocol_, "Logic error: stream origin media protocol ["
                                                        << outputProtocol << "] does not match expected ["
                                                        << outputProtocol_ << "]");

    // The subscription holds the origin from here on, since the local pointer ends with this
    // method.
    output->AddDisposable(AudioStreamConversionStrategyOwning(origin));

    // Chain for outgoing packets: the destination filter passes them to the wrapper, which
    // publishes them through an adapter on the origin.
    const auto sink = std::make_shared<RtpStreamDestinationFilter>(std::make_shared<RtpMessageSourceDestination>(
        streamAdapterFactory_->CreateStreamOriginToRtpMessageSourceAdapter(origin)));

    // The address of output is passed as well, so this call can replace the subscription. Later
    // steps attach their disposables to whichever one output then points to.
    if (IsAudioProtocol(outputProtocol_)) {
        firstMedia->AddDisposableRegistration(senderReportPipelineFactory_->CreateSenderReportPipeline(
            protocol::rtp::parsing::RtpSsrc(ssrc), dispatcher, origin, output, conversionLogger, &output, boost::none));
    }

    const auto builder = audioPipelineBuilderFactory_->Create();
    // May be empty, in which case AudioConverter sets no bit rate.
    const auto maximumBitRate = Utilities::TryGetMaximumBitRateInBitsPerSecond(outputPayloadType, secondMedia);
    const auto parameters = payloadPipelineParametersFactory_->CreateFromSubscription(input);
    std::shared_ptr<RtpRenderDeviceAdapter> rtpRenderDevice;
    std::shared_ptr<IRenderDevice> decodeSide;
    // Has to run before the pipeline is built below, as it gives the builder its source, sink and
    // protocols. It also fills in rtpRenderDevice and decodeSide, which the control adapter and
    // the message handler need.
    output->AddDisposable(audioConverter_->InitializePipeline(
        inputProtocol, inputPayloadType, outputProtocol, outputPayloadType, pipeline::PayloadIdentifier(ssrc),
        maximumBitRate, clockRate_, parameters, sink, *builder, &rtpRenderDevice, &decodeSide));

    // Data quality is relayed only for input that originates from getUserMedia. The observer must
    // be set before the pipeline is built, and the relay connects it with the input subscription
    // and the new origin.
    if (webrtc::StreamHelper::GetSdpOriginationType(input) == protocol::sdp::XSdpOriginationValueType::kGetUserMedia) {
        const auto observer = payloadPipelineObserverFactory_->CreatePayloadPipelineObserver();
        builder->WithPipelineObserver(observer);
        output->AddDisposable(AudioStreamConversionStrategyOwning(
            DataQualityRelay::CreateDataQualityRelay(observer, input, origin, disposableFactory_, conversionLogger)));
    }
    // The builder's setup is complete at this point, so the pipeline can be created. The
    // subscription takes ownership of it.
    output->AddDisposable(builder->BuildPayloadPipeline());

    // Mute changes and key-frame requests of the new stream reach the pipeline as control payloads.
    const auto controlAdapter = std::make_shared<stream::StreamControlPayloadAdapter>(
        decodeSide, bufferFactory_, payloadFactory_, timeProvider_, disposableFactory_);
    // The origin is the new stream's side and the input is the original stream's, so the order of
    // the arguments matters.
    controlAdapter->Attach(origin, input);

    // The handler holds a weak pointer so that its registration with the input doesn't keep the
    // render device alive once the subscription has released it.
    const std::weak_ptr<RtpRenderDeviceAdapter> weakRtpRenderDevice = rtpRenderDevice;
    // Registered after the pipeline is built, so that no message reaches the render device before
    // there is a pipeline behind it. The registration belongs to the output, which ends the flow
    // from the input when it is disposed.
    output->AddDisposable(input->RegisterRtpMessageHandler(
        [weakRtpRenderDevice](const std::shared_ptr<pipeline::Payload>& message) {
            const auto alive = weakRtpRenderDevice.lock();
            // The render device is gone, so the message is reported as not handled.
            if (!alive) {
                return false;
            }
            alive->HandleRtpMessage(message);
            return true;
        },
        "Audio Stream Conversion Strategy"));
    // Without this share the control adapter would lose its local owner when the method returns.
    output->AddDisposable(AudioStreamConversionStrategyOwning(controlAdapter));
    return output;
}

}  // namespace converter
}  // namespace media
}  // namespace tavrin
