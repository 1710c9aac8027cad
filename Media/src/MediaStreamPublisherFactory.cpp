#include "Media/MediaStreamPublisherFactory.h"

#include "EndOfStreamFilter.h"
#include "LastFrameRenderedRecorderFilter.h"
#include "Media/MuteDetectionFilter.h"
#include "MuteFilter.h"
#include "StreamOriginControlPacketPublisher.h"

#include "Media/IMediaSource.h"
#include "Media/IPayloadPipelineObserver.h"
#include "Media/IRenderDevice.h"
#include "Media/PayloadPipelineRenderDeviceFactory.h"
#include "Media/RenderDeviceState.h"
#include "Media/RtpStreamDestinationFilter.h"
#include "Media/Stream/StreamControlPayloadAdapter.h"

#include "Common/Disposable/DisposableList.h"
#include "Common/Disposable/DisposableWrapper.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/System/Checks.h"
#include "Pipeline/GenericFilter.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadLoggingFilter.h"
#include "Pipeline/PayloadPipelineFactory2.h"
#include "Pipeline/PayloadsPerSecondMonitoringFilter.h"
#include "Protocol/Rtp/IRtpMessageSourceWithFeedback.h"
#include "Protocol/Rtp/StreamOriginRtpStreamDestinationAdapter.h"
#include "Protocol/Sdp/Sdp.h"
#include "Webrtc/IMediaStreamTrack.h"
#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/StreamAdapterFactory.h"
#include "Webrtc/StreamHelper.h"

namespace tavrin {
namespace media {

namespace {

// The SSRC the stream describes, when it describes one.
boost::optional<pipeline::PayloadIdentifier> MediaStreamPublisherStreamIdentifier(
    const std::shared_ptr<webrtc::IStream>& stream) {
    const auto sdp = stream->GetSdp();
    if (!sdp || sdp->GetSdpMedias().empty()) {
        return boost::none;
    }
    const auto ssrcs = webrtc::StreamHelper::GetSsrcs(stream);
    if (ssrcs.empty()) {
        return boost::none;
    }
    return pipeline::PayloadIdentifier(ssrcs.front());
}

// A media payload that names another stream leaves with the identifier instead, copied without its
// data, which the source's other tracks share; every other payload passes as it is.
std::shared_ptr<pipeline::ISharedPayloadFilter> CreateStreamIdentifierFilter(pipeline::PayloadIdentifier identifier) {
    return std::make_shared<pipeline::GenericFilter>(
        [identifier](pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) {
            const auto named = payload->GetPayloadIdentifier();
            if (payload->GetMediaType() == pipeline::MediaType::kControl || named == identifier ||
                named == pipeline::PayloadIdentifier()) {
                sink(payload);
                return;
            }
            pipeline::PayloadBuilder stamped(payload);
            stamped.WithPayloadIdentifier(identifier);
            sink(stamped.BuildPayloadWithMoving());
        },
        "stream identifier");
}

}  // namespace

std::unique_ptr<disposable::IDisposable> MediaStreamPublisherFactory::CreatePublisher(
    const std::shared_ptr<IMediaSource>& source, const std::shared_ptr<webrtc::IMediaStreamTrack>& track,
    const std::shared_ptr<IMuteStrategy>& muteStrategy,
    const boost::optional<std::shared_ptr<IPayloadPipelineObserver>>& observer) const {
    const auto origin = std::dynamic_pointer_cast<webrtc::IStreamOrigin>(track->GetIStream());
    TAVRIN_CHECK(origin != nullptr, "Cannot publish to [" << *track << "] because it does not contain a stream origin");
    const auto rtpMessageSource = streamAdapterFactory_->CreateStreamOriginToRtpMessageSourceAdapter(origin);

    auto publisher = std::make_unique<disposable::DisposableList>();
    const auto builder = payloadPipelineFactory_->CreatePayloadPipelineBuilder();

    const std::weak_ptr<webrtc::IMediaStreamTrack> weakTrack = track;
    const auto logger = logger_;
    builder->AddFilter(std::make_shared<EndOfStreamFilter>(
        logger_,
        [weakTrack, observer, logger](const pipeline::control::ControlPayloadInfo& info) {
            const auto endedTrack = weakTrack.lock();
            if (!endedTrack) {
                return;
            }
            if (observer && *observer) {
                (*observer)->OnEndOfStreamReceivedForTrack(endedTrack, info);
                return;
            }
            TAVRIN_LOG(logger, Info) << "Stopping mediaStreamTrack: [" << *endedTrack << "]";
            endedTrack->Stop();
        },
        false));
    builder->AddFilter(std::make_shared<pipeline::PayloadLoggingFilter<pipeline::SharedPayloadFlow>>(
        "media source - media stream publisher", logger_));
    // A source published into several tracks carries the identifier of the track it was built for;
    // each track's send pipelines are keyed by its own stream's SSRC.
    if (const auto identifier = MediaStreamPublisherStreamIdentifier(origin)) {
        builder->AddFilter(CreateStreamIdentifierFilter(*identifier));
    }
    const auto addAll = [&builder](const std::vector<std::shared_ptr<pipeline::ISharedPayloadFilter>>& filters) {
        for (const auto& filter : filters) {
            builder->AddFilter(filter);
        }
    };
    if (track->GetKind() == protocol::sdp::SdpMediaValueType::kAudio) {
        addAll(CreateNativeFrameProcessorFilters(audioNativeFrameProcessorFilterFactory_, observer,
                                                 audioIntensityDetectionStrategyFactory_, publisher.get()));
    } else if (track->GetKind() == protocol::sdp::SdpMediaValueType::kVideo) {
        // A video publication without observer has no last frame to record.
        if (observer && *observer) {
            builder->AddFilter(LastFrameRenderedRecorderFilter::Create(*observer));
        }
        addAll(CreateNativeFrameProcessorFilters(videoNativeFrameProcessorFilterFactory_, observer,
                                                 videoIntensityDetectionStrategyFactory_, publisher.get()));
        builder->AddFilter(std::make_shared<pipeline::PayloadsPerSecondMonitoringFilter>(
            timeProvider_, logger_, std::vector<std::string>{"VideoMediaSource"}, pipeline::MediaType::kVideo,
            std::chrono::seconds(1)));
    }
    builder->AddFilter(std::make_shared<MuteFilter>(muteStrategy));
    // Media payloads enter the stream origin here; control payloads pass by.
    builder->AddFilter(std::make_shared<RtpStreamDestinationFilter>(
        std::make_shared<protocol::rtp::StreamOriginRtpStreamDestinationAdapter>(rtpMessageSource)));
    builder->AddFilter(std::make_shared<StreamOriginControlPacketPublisher>(
        rtpMessageSource, std::vector<pipeline::control::ControlPayloadType>{
                              pipeline::control::ControlPayloadType::kSetFramesPerSecond}));

    const auto state = std::make_shared<RenderDeviceState>(eventHandlerFactory_);
    const auto renderDevice = payloadPipelineRenderDeviceFactory_->CreatePayloadPipelineRenderDevice(
        state, builder->BuildPayloadPipeline(), logger_);

    // The stream's mute changes and key-frame requests enter the pipeline as control payloads.
    const auto streamControls = std::make_shared<stream::StreamControlPayloadAdapter>(
        renderDevice, bufferFactory_, payloadFactory_, timeProvider_, disposableFactory_);
    streamControls->Attach(origin, origin);

    source->Attach(renderDevice);
    // Ended most recently added first: the stream's events stop before the pipeline goes.
    publisher->AddDisposable(std::make_unique<disposable::DisposableWrapper<>>(renderDevice));
    publisher->AddDisposable(std::make_unique<disposable::DisposableWrapper<>>(streamControls));
    return publisher;
}

std::vector<std::shared_ptr<pipeline::ISharedPayloadFilter>>
MediaStreamPublisherFactory::CreateNativeFrameProcessorFilters(
    const std::shared_ptr<INativeFrameProcessorFilterFactory>& factory,
    const boost::optional<std::shared_ptr<IPayloadPipelineObserver>>& observer,
    const IntensityDetectionStrategyFactory& intensityDetectionStrategyFactory,
    disposable::DisposableList* list) const {
    if (!observer || !*observer || !factory) {
        return {};
    }
    // Captured frames wait at most 200 ms for the application's frame processing.
    const auto maxTotalDuration = observableFactory_->CreateBehaviorSubject<std::chrono::microseconds, std::exception>(
        std::chrono::microseconds(200000));
    std::unique_ptr<disposable::IDisposable> registration;
    std::vector<std::shared_ptr<pipeline::ISharedPayloadFilter>> filters{
        factory->CreateFilter(*observer, maxTotalDuration, &registration)};
    if (registration) {
        list->AddDisposable(std::move(registration));
    }
    if (intensityDetectionStrategyFactory && *intensityDetectionStrategyFactory) {
        const auto detector = [this, &intensityDetectionStrategyFactory](const char* position) {
            return std::make_shared<MuteDetectionFilter>((*intensityDetectionStrategyFactory)->Create(),
                                                         controlPacketFactory_, logger_,
                                                         std::vector<std::string>{"Capture", position});
        };
        filters.insert(filters.begin(), detector("BeforeNativeFrame"));
        filters.push_back(detector("AfterNativeFrame"));
    }
    return filters;
}

}  // namespace media
}  // namespace tavrin
