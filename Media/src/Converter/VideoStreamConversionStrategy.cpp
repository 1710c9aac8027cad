#include "Media/Converter/VideoStreamConversionStrategy.h"

#include "Common/Disposable/DisposableWrapper.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/System/Checks.h"
#include "Media/Converter/RtpRenderDeviceFromVideoFactory.h"
#include "Media/Converter/SenderReportPipelineFactory.h"
#include "Media/Converter/StreamConversionStrategyHelper.h"
#include "Media/Converter/Utilities.h"
#include "Media/DataQualityRelay.h"
#include "Media/MediaSourceRenderDeviceAdapter.h"
#include "Media/PayloadControlKeyFrameFilter.h"
#include "Media/PayloadPipelineObserver.h"
#include "Media/PayloadPipelineObserverFactory.h"
#include "Media/PayloadPipelineParametersFactory.h"
#include "Media/PayloadPipelineRenderDeviceFactory.h"
#include "Media/RenderDeviceSinkFilter.h"
#include "Media/RenderDeviceState.h"
#include "Media/RtpRenderDeviceAdapter.h"
#include "Media/RtpStreamDestinationFilter.h"
#include "Media/Stream/StreamControlPayloadAdapter.h"
#include "Media/Video/IVideoPipelineBuilder.h"
#include "Media/Video/TranscodingPipelineBitRateControllerEventHandler.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadPipelineFactory2.h"
#include "Pipeline/SingleMediaProtocolAssertingFilter.h"
#include "Protocol/BitRate/BitRateOverride.h"
#include "Protocol/BitRate/CompositeBitRateControllerEventHandler.h"
#include "Protocol/Rtcp/BitRateLimitationMonitorBitRateControllerEventHandler.h"
#include "Protocol/Rtcp/BitRateLimitationMonitorFactory.h"
#include "Protocol/Rtcp/IBitRateControllerFactory.h"
#include "Protocol/Rtcp/KeyFrameRequest.h"
#include "Protocol/Rtp/IRtpMessageSourceWithFeedback.h"
#include "Protocol/Rtp/RtpEncoderFilter.h"
#include "Protocol/Sdp/Sdp.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Protocol/Sdp/SdpStringReaderWriter.h"
#include "Protocol/Sdp/XSdpOriginationValueType.h"
#include "Webrtc/IStreamManager.h"
#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/IStreamSubscription.h"
#include "Webrtc/StreamAdapterFactory.h"
#include "Webrtc/StreamHelper.h"
#include "Webrtc/StreamOriginToRtcpDestinationOriginAdapter.h"
#include "Webrtc/TavrinTemporaryMaximumMediaStreamBitRateNotificationHelper.h"
#include "Webrtc/ThreadDispatchedStreamManager.h"

#include <ostream>
#include <sstream>
#include <unordered_set>

namespace tavrin {
namespace media {
namespace converter {

namespace {

// Publishes the encoded RTP payloads on the new stream's origin.
class VideoStreamConversionStrategyRtpMessageSourceDestination final : public pipeline::ISharedPayloadFilter {
public:
    explicit VideoStreamConversionStrategyRtpMessageSourceDestination(
        const std::shared_ptr<protocol::rtp::IRtpMessageSourceWithFeedback>& source)
        : source_(source) {}

    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& /*sink*/) override {
        source_->PublishRtpMessage(payload);
    }
    void Print(std::ostream* stream) const override { *stream << "RtpMessageSourceDestination[]"; }

private:
    const std::shared_ptr<protocol::rtp::IRtpMessageSourceWithFeedback> source_;
};

struct PrintedControls {
    const protocol::bitrate::BitRateControlsType& controls;
};

template <typename T>
void PrintOptional(std::ostream& stream, const boost::optional<T>& value) {
    if (value) {
        stream << *value;
    } else {
        stream << "N/A";
    }
}

std::ostream& operator<<(std::ostream& stream, const PrintedControls& printed) {
    const auto& controls = printed.controls;
    stream << "BitRateControlsType[MaximumBitRateInBps=";
    PrintOptional(stream, controls.MaximumBitRateInBps);
    stream << ", InitialBitRateInBps=";
    PrintOptional(stream, controls.InitialBitRateInBps);
    stream << ", MinimumBitRateInBps=";
    PrintOptional(stream, controls.MinimumBitRateInBps);
    stream << ", TargetBandwidthUtilizationPercentage=";
    PrintOptional(stream, controls.TargetBandwidthUtilizationPercentage);
    stream << ", BitRateThresholds=[";
    const char* separator = "";
    for (const auto threshold : controls.BitRateThresholds) {
        stream << separator << threshold;
        separator = ", ";
    }
    return stream << "]]";
}

bool IsRawInput(const pipeline::MediaProtocol& protocol) {
    return protocol == pipeline::MediaProtocol::kI420 || protocol == pipeline::MediaProtocol::kNv12;
}

bool GetsSenderReports(const pipeline::MediaProtocol& protocol) {
    return protocol == pipeline::MediaProtocol::kVp8 || protocol == pipeline::MediaProtocol::kH264;
}

template <typename T>
std::unique_ptr<disposable::IDisposable> VideoStreamConversionStrategyOwning(const std::shared_ptr<T>& object) {
    return std::make_unique<disposable::DisposableWrapper<>>(object);
}

}  // namespace

VideoStreamConversionStrategy::VideoStreamConversionStrategy(
    const pipeline::MediaProtocol& outputProtocol, uint8_t outputPayloadType,
    const std::shared_ptr<webrtc::IStreamManager>& streamManager,
    const std::shared_ptr<const webrtc::StreamAdapterFactory>& streamAdapterFactory,
    const std::shared_ptr<webrtc::ThreadDispatchedStreamManager>& threadDispatchedStreamManager,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
    const std::shared_ptr<const protocol::sdp::SdpStringReaderWriter>& sdpStringReaderWriter,
    const std::shared_ptr<protocol::rtcp::IBitRateControllerFactory>& bitRateControllerFactory,
    const std::shared_ptr<protocol::rtcp::BitRateLimitationMonitorFactory>& bitRateLimitationMonitorFactory,
    const std::shared_ptr<environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>& payloadPipelineFactory,
    const std::shared_ptr<const PayloadPipelineRenderDeviceFactory>& payloadPipelineRenderDeviceFactory,
    const std::shared_ptr<SenderReportPipelineFactory>& senderReportPipelineFactory,
    const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
    const std::shared_ptr<event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<VideoPipelineBuilderFactory>& videoPipelineBuilderFactory,
    const std::shared_ptr<PayloadPipelineParametersFactory>& payloadPipelineParametersFactory,
    const std::shared_ptr<PayloadPipelineObserverFactory>& payloadPipelineObserverFactory,
    const std::shared_ptr<logging::Logger>& logger)
    : outputProtocol_(outputProtocol),
      outputPayloadType_(outputPayloadType),
      streamManager_(streamManager),
      streamAdapterFactory_(streamAdapterFactory),
      threadDispatchedStreamManager_(threadDispatchedStreamManager),
      disposableFactory_(disposableFactory),
      sdpStringReaderWriter_(sdpStringReaderWriter),
      bitRateControllerFactory_(bitRateControllerFactory),
      bitRateLimitationMonitorFactory_(bitRateLimitationMonitorFactory),
      timeProvider_(timeProvider),
      payloadFactory_(payloadFactory),
      payloadPipelineFactory_(payloadPipelineFactory),
      payloadPipelineRenderDeviceFactory_(payloadPipelineRenderDeviceFactory),
      senderReportPipelineFactory_(senderReportPipelineFactory),
      bufferFactory_(bufferFactory),
      eventHandlerFactory_(eventHandlerFactory),
      videoPipelineBuilderFactory_(videoPipelineBuilderFactory),
      payloadPipelineParametersFactory_(payloadPipelineParametersFactory),
      payloadPipelineObserverFactory_(payloadPipelineObserverFactory),
      logger_(logger) {}

bool VideoStreamConversionStrategy::NeedsConversion(
    const std::shared_ptr<webrtc::IStreamSubscription>& subscription) const {
    const auto& medias = subscription->GetSdp()->GetSdpMedias();
    TAVRIN_CHECK(medias.size() == 1, "Stream must have one media track");
    const auto& media = medias.front();
    const auto& payloadTypes = media->GetMediaLineValue()->GetFormats().GetList();
    TAVRIN_CHECK(!payloadTypes.empty(), "Must have at least one payload type");
    for (const auto payloadType : payloadTypes) {
        if (IsRawInput(protocol::sdp::SdpAccessHelper::GetProtocol(media, payloadType))) {
            return true;
        }
    }
    return false;
}

std::shared_ptr<webrtc::IStreamSubscription> VideoStreamConversionStrategy::Convert(
    const std::shared_ptr<webrtc::IStreamSubscription>& input,
    const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
    const std::shared_ptr<protocol::sdp::SdpMedia>& firstMedia,
    const std::shared_ptr<protocol::sdp::SdpMedia>& secondMedia, const std::shared_ptr<logging::Logger>& logger) {
    TAVRIN_CHECK(NeedsConversion(input), "Attempt to convert a stream subscription that does not need to be converted");
    const auto& inputMedias = input->GetSdp()->GetSdpMedias();
    TAVRIN_CHECK(inputMedias.size() == 1, "Stream needs exactly one media track");
    const auto inputMedia = inputMedias.front();

    const auto conversionLogger =
        std::make_shared<logging::Logger>(logger_->GetName(), logger->GetKey(), logger->IgnoresKeyReduction());

    const protocol::sdp::SdpMediaSsrc ssrc = webrtc::StreamHelper::GetSsrc(input);
    const protocol::rtp::parsing::RtpSsrc rtpSsrc(ssrc);
    const std::string label = webrtc::StreamHelper::GetLabel(input);
    const std::string cname = webrtc::StreamHelper::GetCname(input);

    std::ostringstream text;
    text << "m=video 1 RTP/AVPF " << static_cast<unsigned>(outputPayloadType_) << "\n"
         << "a=mid:video\n"
         << "a=rtpmap:" << static_cast<unsigned>(outputPayloadType_) << " " << outputProtocol_ << "/90000\n"
         << "a=sendonly\n"
         << "a=x-origin\n"
         << "a=x-sdp-origination:" << protocol::sdp::XSdpOriginationValueType::kTranscoding << "\n"
         << "a=ssrc:" << ssrc << " cname:" << cname << "\n"
         << "a=ssrc:" << ssrc << " label:" << label << "\n";
    std::shared_ptr<protocol::sdp::Sdp> sdp;
    TAVRIN_CHECK(sdpStringReaderWriter_->TryFromString(text.str(), &sdp) && sdp,
                 "Failed to create SDP for [" << outputProtocol_ << "] stream");

    const auto origin = streamManager_->CreateStream(sdp);
    std::shared_ptr<webrtc::IStreamSubscription> output = streamManager_->SubscribeToStream(origin);

    const auto inputProtocols = webrtc::StreamHelper::GetMediaProtocols(input);
    const auto inputPayloadTypes = webrtc::StreamHelper::GetRtpPayloadTypes(input);
    const auto outputProtocols = webrtc::StreamHelper::GetMediaProtocols(output);
    const auto outputPayloadTypes = webrtc::StreamHelper::GetRtpPayloadTypes(output);
    bool listsUsable = StreamConversionStrategyHelper::TestIfVectorNonEmptyAndWarnIfNotOneElement(
        inputProtocols, "input media protocol", conversionLogger);
    listsUsable &= StreamConversionStrategyHelper::TestIfVectorNonEmptyAndWarnIfNotOneElement(
        inputPayloadTypes, "input RTP payload type", conversionLogger);
    listsUsable &= StreamConversionStrategyHelper::TestIfVectorNonEmptyAndWarnIfNotOneElement(
        outputProtocols, "output media protocol", conversionLogger);
    listsUsable &= StreamConversionStrategyHelper::TestIfVectorNonEmptyAndWarnIfNotOneElement(
        outputPayloadTypes, "output RTP payload types", conversionLogger);
    if (!listsUsable) {
        return input;
    }
    const auto inputProtocol = inputProtocols.front();
    const auto inputPayloadType = inputPayloadTypes.front();
    const auto outputProtocol = outputProtocols.front();
    const auto outputPayloadType = outputPayloadTypes.front();
    TAVRIN_CHECK(outputProtocol == outputProtocol_, "Logic error: stream origin media protocol ["
                                                        << outputProtocol << "] does not match expected ["
                                                        << outputProtocol_ << "]");
    TAVRIN_CHECK(outputPayloadType == outputPayloadType_, "Logic error: stream origin media payload type ["
                                                              << outputPayloadType << "] does not match expected ["
                                                              << static_cast<unsigned>(outputPayloadType_) << "]");

    output->AddDisposable(VideoStreamConversionStrategyOwning(origin));

    // Raw frames from the input's RTP enter the encoding pipeline through the adapter.
    const auto sourceAdapter =
        std::make_shared<MediaSourceRenderDeviceAdapter>(std::make_shared<RenderDeviceState>(eventHandlerFactory_));
    const auto rawBuilder = payloadPipelineFactory_->CreatePayloadPipelineBuilder();
    rawBuilder->AddFilter(std::make_shared<pipeline::SingleMediaProtocolAssertingFilter>());
    rawBuilder->AddFilter(std::make_shared<RenderDeviceSinkFilter>(sourceAdapter));
    const auto rawDevice = payloadPipelineRenderDeviceFactory_->CreatePayloadPipelineRenderDevice(
        std::make_shared<RenderDeviceState>(eventHandlerFactory_), rawBuilder->BuildPayloadPipeline(), logger);

    // Encoded frames leave as RTP of the output payload type on the new origin.
    const auto rtpBuilder = payloadPipelineFactory_->CreatePayloadPipelineBuilder();
    rtpBuilder->AddFilter(std::make_shared<PayloadControlKeyFrameFilter>(output));
    rtpBuilder->AddFilter(std::make_shared<protocol::rtp::RtpEncoderFilter>(outputPayloadType_, payloadFactory_));
    rtpBuilder->AddFilter(std::make_shared<RtpStreamDestinationFilter>(
        std::make_shared<VideoStreamConversionStrategyRtpMessageSourceDestination>(
            streamAdapterFactory_->CreateStreamOriginToRtpMessageSourceAdapter(origin))));
    const auto rtpDevice = payloadPipelineRenderDeviceFactory_->CreatePayloadPipelineRenderDevice(
        std::make_shared<RenderDeviceState>(eventHandlerFactory_), rtpBuilder->BuildPayloadPipeline(), logger);
    const auto encodedSink = std::make_shared<RenderDeviceSinkFilter>(rtpDevice);

    const auto monitor = bitRateLimitationMonitorFactory_->CreateBitRateLimitationMonitor(rtpSsrc, conversionLogger);
    origin->AddDisposable(webrtc::TavrinTemporaryMaximumMediaStreamBitRateNotificationHelper::
                              RegisterWithMonitorAndPublishTavrinTmmbnsToStream(monitor, origin, rtpSsrc));
    const std::weak_ptr<webrtc::IStreamOrigin> weakOrigin = origin;
    origin->AddDisposable(
        input->RegisterBitRateOverrideObserver([weakOrigin](const protocol::bitrate::BitRateOverride& bitRateOverride) {
            if (const auto alive = weakOrigin.lock()) {
                alive->PublishBitRateOverride(bitRateOverride);
            }
            return true;
        }));

    if (GetsSenderReports(outputProtocol)) {
        firstMedia->AddDisposableRegistration(senderReportPipelineFactory_->CreateSenderReportPipeline(
            rtpSsrc, dispatcher, origin, output, conversionLogger, &output, monitor));
    }

    const auto builder = videoPipelineBuilderFactory_->Create();
    if (webrtc::StreamHelper::GetSdpOriginationType(input) == protocol::sdp::XSdpOriginationValueType::kGetUserMedia) {
        const auto observer = payloadPipelineObserverFactory_->CreatePayloadPipelineObserver();
        builder->WithPipelineObserver(observer);
        output->AddDisposable(VideoStreamConversionStrategyOwning(
            DataQualityRelay::CreateDataQualityRelay(observer, input, origin, disposableFactory_, conversionLogger)));
    }
    builder->WithInputMediaProtocol(inputProtocol)
        .WithOutputMediaProtocols(std::unordered_set<pipeline::MediaProtocol>{outputProtocol})
        .WithMediaSsrc(pipeline::PayloadIdentifier(ssrc))
        .WithParameters(payloadPipelineParametersFactory_->CreateFromSubscription(input))
        .WithSource(sourceAdapter)
        .WithSink(encodedSink);
    output->AddDisposable(builder->BuildPayloadPipeline());

    const auto rtpRenderDevice = RtpRenderDeviceFromVideoFactory(payloadFactory_, bufferFactory_, conversionLogger)
                                     .CreateRtpRenderDevice(inputPayloadType, inputProtocol, rawDevice);

    // Mute changes and key-frame requests of the new stream reach the encoder as control payloads.
    const auto controlAdapter = std::make_shared<stream::StreamControlPayloadAdapter>(
        rawDevice, bufferFactory_, payloadFactory_, timeProvider_, disposableFactory_);
    controlAdapter->Attach(origin, input);

    const auto controlPacketFactory = std::make_shared<pipeline::ControlPacketFactory>(
        std::const_pointer_cast<memory::BufferFactory>(bufferFactory_),
        std::const_pointer_cast<pipeline::PayloadFactory>(payloadFactory_), timeProvider_);
    const auto eventHandler = std::make_shared<protocol::bitrate::CompositeBitRateControllerEventHandler>(
        std::initializer_list<std::shared_ptr<protocol::bitrate::IBitRateControllerEventHandler>>{
            std::make_shared<video::TranscodingPipelineBitRateControllerEventHandler>(
                rtpSsrc, timeProvider_, controlPacketFactory, sourceAdapter),
            std::make_shared<protocol::rtcp::BitRateLimitationMonitorBitRateControllerEventHandler>(monitor)});

    const auto dispatchedOrigin =
        threadDispatchedStreamManager_->GetOrCreateThreadDispatchedStreamOrigin(origin, dispatcher, conversionLogger);
    const auto destinationOrigin =
        std::make_shared<webrtc::StreamOriginToRtcpDestinationOriginAdapter>(dispatchedOrigin);

    const auto controls = Utilities::CreateBitRateControlsType(input, outputPayloadType, firstMedia, secondMedia);
    TAVRIN_LOG(conversionLogger, Debug) << "VideoStreamConversionStrategy bitRateControls=["
                                        << PrintedControls{controls} << "]";
    input->AddDisposable(
        VideoStreamConversionStrategyOwning(bitRateControllerFactory_->CreateBitRateControllerForOrigin(
            inputMedia, rtpSsrc, controls, destinationOrigin, eventHandler, conversionLogger)));

    const std::weak_ptr<RtpRenderDeviceAdapter> weakRtpRenderDevice = rtpRenderDevice;
    output->AddDisposable(input->RegisterRtpMessageHandler(
        [weakRtpRenderDevice](const std::shared_ptr<pipeline::Payload>& message) {
            const auto alive = weakRtpRenderDevice.lock();
            if (!alive) {
                return false;
            }
            alive->HandleRtpMessage(message);
            return true;
        },
        "Video Stream Conversion Strategy"));
    const std::weak_ptr<webrtc::IStreamSubscription> weakOutput = output;
    output->AddDisposable(
        input->RegisterKeyFrameRequestObserver([weakOutput](const protocol::rtcp::KeyFrameRequest& request) {
            const auto alive = weakOutput.lock();
            if (!alive) {
                return false;
            }
            alive->PublishKeyFrameRequest(request);
            return true;
        }));

    output->AddDisposable(VideoStreamConversionStrategyOwning(rtpRenderDevice));
    output->AddDisposable(VideoStreamConversionStrategyOwning(controlAdapter));
    output->AddDisposable(VideoStreamConversionStrategyOwning(rtpDevice));
    output->AddDisposable(VideoStreamConversionStrategyOwning(dispatchedOrigin));
    return output;
}

}  // namespace converter
}  // namespace media
}  // namespace tavrin
