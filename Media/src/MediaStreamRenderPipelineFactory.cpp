/*
 * Builds the render pipelines that carry a media stream's tracks to render devices, along one of
 * two paths. The WebRTC path subscribes to the stream behind each audio and video track, creates
 * one playout delay controller and one synchronization service over all those subscriptions, then
 * builds at most one video pipeline and one audio pipeline per audio track. The streaming path
 * looks for a single playlist track, reads the playlist from its SDP and lets a player device
 * render it. Supporting objects are handed as disposables to a subscription or to the returned
 * pipeline, not kept in the factory.
 */
#include "Media/MediaStreamRenderPipelineFactory.h"

#include "Media/Audio/IAudioPipelineBuilder.h"
#include "Media/DataQualityRelay.h"
#include "Media/ILatencyMonitor.h"
#include "Media/IMediaSource.h"
#include "Media/IPayloadPipelineObserver.h"
#include "Media/IPlayerRenderDeviceBuilder.h"
#include "Media/IRenderDevice.h"
#include "Media/ISynchronizationServiceBuilder.h"
#include "Media/MediaStreamRenderPipeline.h"
#include "Media/MediaStreamSourceFactory.h"
#include "Media/PayloadPipelineParameters.h"
#include "Media/PayloadPipelineParametersFactory.h"
#include "Media/PlayerRenderDeviceMonitor.h"
#include "Media/PlayerRenderDeviceWatchdog.h"
#include "Media/PlayoutDelay/IPlayoutDelayOffsetControllerFactory.h"
#include "Media/PlayoutDelay/PlayoutDelayOffsetController.h"
#include "Media/RenderDeviceRestartOnFailureStrategy.h"
#include "Media/RenderDeviceSinkFilter.h"
#include "Media/Video/IVideoPipelineBuilder.h"
#include "Media/Video/IVideoRenderDevice.h"

#include "Common/Disposable/DisposableList.h"
#include "Common/Disposable/DisposableWrapper.h"
#include "Common/Logging/Logger.h"
#include "Common/System/Checks.h"
#include "Common/System/Uri.h"
#include "Common/Threading/IDispatcherFactory.h"
#include "Common/Threading/ProducerConsumerOverflowPolicy.h"
#include "Pipeline/Audio/Audio.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/PayloadBuilder.h"
#include "Protocol/Sdp/Sdp.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Protocol/Sdp/SdpAttributeLineValue.h"
#include "Protocol/Sdp/SdpMedia.h"
#include "Protocol/Sdp/SdpXPlaylistAttributeValue.h"
#include "Webrtc/IMediaStream.h"
#include "Webrtc/IMediaStreamTrack.h"
#include "Webrtc/IStreamManager.h"
#include "Webrtc/IStreamSubscription.h"
#include "Webrtc/StreamHelper.h"

#include <boost/uuid/uuid.hpp>

#include <algorithm>
#include <cctype>
#include <map>
#include <utility>
#include <vector>

namespace tavrin {
namespace media {
namespace {

using protocol::sdp::XSdpOriginationValueType;
using std::chrono::microseconds;
using std::chrono::milliseconds;
using DurationSubject = PayloadPipelineParameters::DurationSubject;

// What one track renders from.
struct TrackInput {
    // Set in a first pass over the tracks, because the playout delay controller needs the full
    // list of subscriptions before anything else is made.
    std::shared_ptr<webrtc::IStreamSubscription> subscription;
    // Null until the controller exists, since the parameters are created from its offset subject.
    std::shared_ptr<PayloadPipelineParameters> parameters;
};

// The result is a live view of the subject, not a snapshot. The cast truncates toward zero, so
// 20999 microseconds are published as 20 milliseconds.
std::shared_ptr<observable::IObservable<milliseconds, std::exception>> InMilliseconds(
    const std::shared_ptr<DurationSubject>& delay) {
    return delay->Map<milliseconds>(
        [](const microseconds& value) { return std::chrono::duration_cast<milliseconds>(value); });
}

// Only streams that a peer offered or answered keep late-or-early dropping and skip pre- and post-roll processing.
void AdjustForOrigination(const std::shared_ptr<webrtc::IStreamSubscription>& subscription, bool audio,
                          IPayloadPipelineBuilder* builder) {
    const auto origination = webrtc::StreamHelper::GetSdpOriginationType(subscription);
    if (origination == XSdpOriginationValueType::kGetUserMedia) {
        builder->WithoutLateOrEarlyPacketDropping();
        // Overlap and gap handling is turned off for audio only; a video builder is left as it is.
        if (audio) {
            builder->WithoutOverlapOrGapHandling();
        }
    }
    // A kGetUserMedia stream passes this test as well, so it gets both sets of adjustments.
    if (origination != XSdpOriginationValueType::kCreateOfferOrAnswer) {
        builder->WithPreAndPostRollProcessing();
        // The queue size is overridden only together with pre- and post-roll processing, so the
        // two settings must stay in the same branch.
        builder->WithDispatcherQueueSizeOverride(
            MediaStreamRenderPipelineFactory::kDispatcherQueueSizeIfPreAndPostRollProcessingIsEnabled);
        builder->WithoutLateOrEarlyPacketDropping();
    }
}

// A label naming a playlist ends in "m3u8", in any case.
bool IsPlaylistLabel(const std::string& label) {
    static const std::string kSuffix = "m3u8";
    // This guard must come before the comparison, which reads as many characters from the end of
    // the label as the suffix has. A label such as "m3u" has three characters against four and is
    // refused here.
    if (label.size() < kSuffix.size()) {
        return false;
    }
    // Both strings are walked from the back, so "live/index.M3U8" matches while "m3u8.txt" fails
    // on its last character.
    return std::equal(kSuffix.rbegin(), kSuffix.rend(), label.rbegin(), [](char expected, char actual) {
        // The casts are needed because toupper is undefined for negative char values, which
        // non-ASCII bytes can give where char is signed.
        return std::toupper(static_cast<unsigned char>(expected)) == std::toupper(static_cast<unsigned char>(actual));
    });
}

// Bounds the queue of the dispatcher behind the player restart strategy, which is created with the
// Fail overflow policy.
constexpr size_t kRestartDispatcherCapacity = 20;

}  // namespace

// Before C++17 a static constexpr member needs this definition outside the class as soon as it is
// bound to a reference; the value itself stands in the class.
constexpr std::chrono::microseconds
    MediaStreamRenderPipelineFactory::kDispatcherQueueSizeIfPreAndPostRollProcessingIsEnabled;

// A render device that is unset or null means no pipelines of that kind, although its tracks are
// still subscribed and take part in synchronization. Observers are matched to tracks by position.
// The latency monitor of a kind is used without a null test, so it must be set whenever a pipeline
// of that kind can be built.
std::unique_ptr<MediaStreamRenderPipelines> MediaStreamRenderPipelineFactory::CreateForWebrtcMediaStream(
    const std::shared_ptr<webrtc::IMediaStream>& stream,
    const boost::optional<std::shared_ptr<IRenderDevice>>& audioRenderDevice,
    const boost::optional<std::shared_ptr<video::IVideoRenderDevice>>& videoRenderDevice,
    const Observers& audioObservers, const Observers& videoObservers,
    const std::shared_ptr<ILatencyMonitor>& audioLatencyMonitor,
    const std::shared_ptr<ILatencyMonitor>& videoLatencyMonitor,
    const boost::optional<std::shared_ptr<protocol::telemetry::ITelemetryEventNotifier>>& audioTelemetry,
    const boost::optional<std::shared_ptr<protocol::telemetry::ITelemetryEventNotifier>>& videoTelemetry,
    const std::shared_ptr<const protocol::telemetry::ITelemetryMetricObserver>& metricObserver,
    const std::shared_ptr<PlayoutDelayOverride>& playoutDelayOverride,
    HardwareAcceleratedDecodingMode hardwareAcceleratedDecodingMode,
    std::shared_ptr<EffectivePlayoutDelay>* effectivePlayoutDelay, RenderPipelineDecodeMode decodeMode) const {
    MediaStreamRenderPipelines::Pipelines audioPipelines;
    MediaStreamRenderPipelines::Pipelines videoPipelines;
    // A null stream gives an empty result before any factory is called, and effectivePlayoutDelay
    // is then left unwritten.
    if (!stream) {
        return std::make_unique<MediaStreamRenderPipelines>(&audioPipelines, &videoPipelines);
    }
    const auto audioTracks = stream->GetAudioTracks();
    const auto videoTracks = stream->GetVideoTracks();
    // Keyed by track id so that the pipeline code below can find a track's input again. Iteration
    // follows the order of the ids, not that of the tracks, so the subscription list built from it
    // mixes audio and video.
    std::map<boost::uuids::uuid, TrackInput> inputs;
    for (const auto* tracks : {&audioTracks, &videoTracks}) {
        for (const auto& track : *tracks) {
            inputs[track->GetId()].subscription = GetStreamSubscription(track);
        }
    }
    std::vector<std::shared_ptr<webrtc::IStreamSubscription>> subscriptions;
    subscriptions.reserve(inputs.size());
    for (const auto& entry : inputs) {
        subscriptions.push_back(entry.second.subscription);
    }

    // Must follow the subscription pass and precede the parameters: it takes every subscription,
    // and its offset subject goes into each parameters object. All tracks therefore share one
    // source of delay offsets.
    const auto controller = playoutDelayOffsetControllerFactory_->CreateController(metricObserver, subscriptions);
    for (auto& entry : inputs) {
        auto& input = entry.second;
        input.parameters = payloadPipelineParametersFactory_->CreateFromSubscription(input.subscription,
                                                                                     controller->GetOffsetSubject());
        // The same controller is added to each subscription, including those that end up without a
        // pipeline.
        input.subscription->AddDisposable(std::make_unique<disposable::DisposableWrapper<>>(controller));
    }
    // Every pipeline below receives this one service, built from the full list of subscriptions. A
    // service per pipeline would know nothing of the other tracks.
    const auto synchronizationBuilder = synchronizationServiceBuilderFactory_->Create();
    const auto synchronizationService =
        synchronizationBuilder->AddSubscriptions(subscriptions).BuildSynchronizationService();

    // Makes sure the playout delay is set up for one subscription at most: that of the video
    // pipeline if one is built, otherwise that of the first audio track. A second setup would
    // overwrite effectivePlayoutDelay and subscribe to the override again.
    bool playoutDelaySetUp = false;
    // The relay is added to the subscription as a disposable, so nothing here has to keep it. The
    // lambda is called only within this method, so the captured this stays valid.
    const auto relayTo = [this](const std::shared_ptr<IPayloadPipelineObserver>& observer,
                                const std::shared_ptr<webrtc::IStreamSubscription>& subscription) {
        subscription->AddDisposable(std::make_unique<disposable::DisposableWrapper<>>(
            DataQualityRelay::CreateDataQualityRelay(observer, subscription, nullptr, disposableFactory_, logger_)));
    };

    // Only the first video track gets a pipeline. The optional and the pointer inside it are
    // tested separately, because a set optional can still hold null.
    if (!videoTracks.empty() && videoRenderDevice && *videoRenderDevice) {
        const auto& input = inputs.at(videoTracks.front()->GetId());
        const auto observer = videoObservers.empty() ? nullptr : videoObservers.front();
        const auto source = mediaStreamSourceFactory_->CreateSource(input.subscription);
        const auto protocols = webrtc::StreamHelper::GetMediaProtocols(input.subscription);
        // Taking the front of an empty list is undefined, so this check has to come before the
        // builder reads the input protocol.
        TAVRIN_CHECK(!protocols.empty(), "Require a media protocol to build video pipeline");
        auto builder = videoPipelineBuilderFactory_->Create();
        builder->WithHardwareAcceleratedDecodingMode(hardwareAcceleratedDecodingMode);
        // The sink filter is given a weak pointer to the video device, so this argument does not
        // keep the device alive; someone else has to hold it while the pipeline renders.
        builder->WithSource(source)
            .WithInputMediaProtocol(protocols.front())
            .WithOutputMediaProtocols({pipeline::MediaProtocol::kNv12})
            .WithMediaSsrc(pipeline::PayloadIdentifier(webrtc::StreamHelper::GetSsrc(input.subscription)))
            .WithParameters(input.parameters)
            .WithSink(std::make_shared<RenderDeviceSinkFilter>(std::weak_ptr<IRenderDevice>(*videoRenderDevice)))
            .WithPipelineObserver(observer)
            .WithSynchronizationService(synchronizationService)
            .WithDecodeMode(decodeMode);
        if (videoTelemetry && *videoTelemetry) {
            builder->WithTelemetryEventNotifier(*videoTelemetry);
        }
        // Has to run before BuildPayloadPipeline, because it still changes the builder. The false
        // marks video, which keeps its overlap and gap handling.
        AdjustForOrigination(input.subscription, false, builder.get());
        videoPipelines.push_back(
            std::make_unique<MediaStreamRenderPipeline>(input.subscription, builder->BuildPayloadPipeline()));
        videoLatencyMonitor->AddSource(InMilliseconds(input.parameters->playoutDelaySubject));
        // Without an observer the builder has been given null and no data quality relay is
        // created.
        if (observer) {
            relayTo(observer, input.subscription);
        }
        SetupPlayoutDelayObservable(input.subscription, input.parameters, controller, playoutDelayOverride,
                                    effectivePlayoutDelay);
        playoutDelaySetUp = true;
    }

    if (audioRenderDevice && *audioRenderDevice) {
        // Every audio track gets its own pipeline, and all of them render into the same audio
        // device.
        for (size_t position = 0; position < audioTracks.size(); ++position) {
            const auto& input = inputs.at(audioTracks[position]->GetId());
            // With three tracks and one observer, position 0 gets the observer, while positions 1
            // and 2 get null and no relay.
            const auto observer = position < audioObservers.size() ? audioObservers[position] : nullptr;
            const auto source = mediaStreamSourceFactory_->CreateSource(input.subscription);
            const auto protocols = webrtc::StreamHelper::GetMediaProtocols(input.subscription);
            // Refused like a video subscription: without a protocol there is nothing to decode.
            TAVRIN_CHECK(!protocols.empty(), "Require a media protocol to build audio pipeline");
            const auto inputProtocol = protocols.front();
            const auto clockRates = webrtc::StreamHelper::GetClockRates(input.subscription);
            // The rate is looked up by the protocol the pipeline will decode, as a subscription
            // can list several protocols with different rates. An entry of 48000 for the chosen
            // protocol sets the builder to 48000 Hz.
            const auto clockRate = clockRates.find(inputProtocol);
            TAVRIN_CHECK(clockRate != clockRates.end(),
                         "Unable to locate clock rate for media protocol [" << inputProtocol << "]");
            auto builder = audioPipelineBuilderFactory_->Create();
            builder->WithAudioSampleRate(pipeline::audio::Audio::Hertz(clockRate->second));
            builder->WithSource(source)
                .WithInputMediaProtocol(inputProtocol)
                .WithOutputMediaProtocols({pipeline::MediaProtocol::kPcm})
                .WithMediaSsrc(pipeline::PayloadIdentifier(webrtc::StreamHelper::GetSsrc(input.subscription)))
                .WithParameters(input.parameters)
                .WithSink(std::make_shared<RenderDeviceSinkFilter>(*audioRenderDevice))
                .WithPipelineObserver(observer)
                .WithSynchronizationService(synchronizationService)
                .WithDecodeMode(decodeMode);
            if (audioTelemetry && *audioTelemetry) {
                builder->WithTelemetryEventNotifier(*audioTelemetry);
            }
            AdjustForOrigination(input.subscription, true, builder.get());
            audioPipelines.push_back(
                std::make_unique<MediaStreamRenderPipeline>(input.subscription, builder->BuildPayloadPipeline()));
            audioLatencyMonitor->AddSource(InMilliseconds(input.parameters->playoutDelaySubject));
            if (position < audioObservers.size()) {
                relayTo(observer, input.subscription);
            }
            // True only for the first audio track, and only when no video pipeline was built
            // above.
            if (!playoutDelaySetUp) {
                SetupPlayoutDelayObservable(input.subscription, input.parameters, controller, playoutDelayOverride,
                                            effectivePlayoutDelay);
                playoutDelaySetUp = true;
            }
        }
    }

    // Runs once all pipelines are built and the override handler, if there is one, is subscribed.
    // The offset is brought up to date under the PreStart source before the timer starts, so this
    // update comes ahead of those the timer triggers. Both calls are made even if no pipeline was
    // built.
    controller->UpdatePlayoutDelayOffsetIfChanged(playoutdelay::PlayoutDelayOffsetSource::PreStart);
    controller->GetTimer()->Start();
    return std::make_unique<MediaStreamRenderPipelines>(&audioPipelines, &videoPipelines);
}

// Unlike the WebRTC path, this one needs a non-null stream and a non-null builder. The whole
// player is returned as a single video pipeline, with the audio list empty.
std::unique_ptr<MediaStreamRenderPipelines> MediaStreamRenderPipelineFactory::CreateForStreamingMediaStream(
    const std::shared_ptr<webrtc::IMediaStream>& stream,
    const std::shared_ptr<IPlayerRenderDeviceBuilder>& playerRenderDeviceBuilder) const {
    std::shared_ptr<webrtc::IMediaStreamTrack> hlsTrack;
    for (const auto& track : stream->GetTracks()) {
        // A track without a label is treated as having an empty one, which is too short to match.
        // The first match wins and later playlist tracks are ignored.
        if (IsPlaylistLabel(track->GetLabel().value_or(""))) {
            hlsTrack = track;
            break;
        }
    }
    TAVRIN_CHECK(hlsTrack != nullptr, "No HLS track found");
    // Subscribing waits until a playlist track is known, so a stream without one fails the check
    // above with no subscription made.
    const auto subscription = GetStreamSubscription(hlsTrack);
    const auto source = mediaStreamSourceFactory_->CreateSource(subscription);
    const auto sdp = hlsTrack->GetIStream()->GetSdp();
    // Guards the call to front below and makes it certain which media section the certificate and
    // playlist belong to.
    TAVRIN_CHECK(sdp->GetSdpMedias().size() == 1, "Expected SDP [" << *sdp << "] to have one media section");
    const auto& media = sdp->GetSdpMedias().front();
    system::Uri certificate;
    // The certificate is optional: if neither the media section nor its parent yields a single
    // value, the builder is left untouched. It has to be set before BuildRenderDevice is called.
    if (protocol::sdp::SdpAccessHelper::TryGetGenericSingleFromMediaOrParent(
            media, protocol::sdp::SdpAttributeValueType::kXWidevineServiceCertificate, &certificate)) {
        playerRenderDeviceBuilder->WithWidevineServiceCertificate(certificate);
    }
    protocol::sdp::ISdpHasLineValue::AttributeLineValues playlists;
    // Ends up null in three cases, which the next check reports alike: no playlist attribute, an
    // empty list, or a value of another type. With several playlist lines only the first is read.
    // The pointer owns nothing, so playlists must stay in scope until GetContent has been called.
    const auto* playlist =
        media->TryGetAttributeLines(protocol::sdp::SdpAttributeValueType::kXPlaylist, &playlists) && !playlists.empty()
            ? dynamic_cast<const protocol::sdp::SdpXPlaylistAttributeValue*>(
                  playlists.front()->GetAttributeValue().get())
            : nullptr;
    TAVRIN_CHECK(playlist != nullptr, "No playlist attribute found in [" << *sdp << "]");
    const auto device = playerRenderDeviceBuilder->WithPlaylist(playlist->GetContent()).BuildRenderDevice();
    source->Attach(device);

    const auto dispatcher =
        dispatcherFactory_->EnsureThreadSafety(dispatcherFactory_->CreateProducerConsumerBasedDispatcher(
            kRestartDispatcherCapacity, "RenderDeviceRestartOnFailureStrategy",
            threading::ProducerConsumerOverflowPolicy::Fail, false));
    const auto restart = std::make_shared<RenderDeviceRestartOnFailureStrategy>(
        dispatcher, timerFactory_, timeProvider_, payloadFactory_, logger_);
    // The watchdog is the only one given the restart strategy; the monitor below watches the same
    // device and subscription without it.
    const auto watchdog = PlayerRenderDeviceWatchdog::CreatePlayerRenderDeviceWatchdog(
        device, subscription, restart, disposableFactory_, timerFactory_, logger_);
    const auto monitor = PlayerRenderDeviceMonitor::CreatePlayerRenderDeviceMonitor(
        device, subscription, disposableFactory_, timerFactory_, logger_);
    pipeline::PayloadBuilder play;
    // Playback is requested last, after the device is attached to the source and the watchdog and
    // monitor exist, so that they are in place for whatever the start brings about.
    device->Render(play.WithMediaType(pipeline::MediaType::kControl)
                       .WithPayloadInfo(pipeline::PayloadInfo(
                           pipeline::control::ControlPayloadInfo(pipeline::control::ControlPayloadType::kPlay)))
                       .BuildPayloadWithMoving());

    // These objects are otherwise held here only by local pointers. The list gives them an owner
    // that outlives this method, and the pipeline below takes it over.
    auto held = std::make_unique<disposable::DisposableList>();
    held->AddDisposable(std::make_unique<disposable::DisposableWrapper<>>(source));
    held->AddDisposable(std::make_unique<disposable::DisposableWrapper<>>(device));
    held->AddDisposable(std::make_unique<disposable::DisposableWrapper<>>(watchdog));
    held->AddDisposable(std::make_unique<disposable::DisposableWrapper<>>(monitor));
    MediaStreamRenderPipelines::Pipelines audioPipelines;
    MediaStreamRenderPipelines::Pipelines videoPipelines;
    videoPipelines.push_back(std::make_unique<MediaStreamRenderPipeline>(subscription, std::move(held)));
    return std::make_unique<MediaStreamRenderPipelines>(&audioPipelines, &videoPipelines);
}

// Finds the stream behind a track and subscribes to it. The subscription is also added to the
// stream as a disposable, so the stream holds it besides the caller.
std::shared_ptr<webrtc::IStreamSubscription> MediaStreamRenderPipelineFactory::GetStreamSubscription(
    const std::shared_ptr<webrtc::IMediaStreamTrack>& track) const {
    const auto stream = track->GetIStream();
    auto subscription = stream ? streamManager_->SubscribeToStream(stream) : nullptr;
    // Covers both a track without a stream and a refused subscription. Once it passes, stream is
    // known to be non-null, which the next line relies on.
    TAVRIN_CHECK(subscription != nullptr, "Not a valid stream subscription");
    stream->AddDisposable(std::make_unique<disposable::DisposableWrapper<>>(subscription));
    return subscription;
}

// Publishes the effective delay of one subscription and, if an override is given, turns requested
// delays into controller offsets. Both the output pointer and the override may be null, and each
// is skipped independently.
void MediaStreamRenderPipelineFactory::SetupPlayoutDelayObservable(
    const std::shared_ptr<webrtc::IStreamSubscription>& subscription,
    const std::shared_ptr<PayloadPipelineParameters>& parameters,
    const std::shared_ptr<playoutdelay::PlayoutDelayOffsetController>& controller,
    const std::shared_ptr<PlayoutDelayOverride>& playoutDelayOverride,
    std::shared_ptr<EffectivePlayoutDelay>* effectivePlayoutDelay) const {
    if (effectivePlayoutDelay != nullptr) {
        *effectivePlayoutDelay = InMilliseconds(parameters->playoutDelaySubject);
    }
    if (!playoutDelayOverride) {
        return;
    }
    // The override's subscription is tied to the stream subscription as a disposable. The handler
    // holds the controller and parameters by shared pointer, so they live as long as it does.
    subscription->AddDisposable(playoutDelayOverride->Subscribe(
        PlayoutDelayOverride::SubscriberType([controller, parameters](const boost::optional<milliseconds>& requested) {
            // Stays empty when the request is empty, and that empty value is passed on too, so the
            // controller learns that the override was withdrawn.
            boost::optional<milliseconds> offset;
            if (requested) {
                // The controller takes an offset from the configured delay, not an absolute delay.
                // A request of 500 ms with a delay of 200000 microseconds gives 300 ms; a request
                // of 100 ms gives -100 ms. Subtracting in microseconds postpones rounding to the
                // last step.
                offset = std::chrono::duration_cast<milliseconds>(std::chrono::duration_cast<microseconds>(*requested) -
                                                                  parameters->playoutDelay);
            }
            controller->GetOverrideSubject()->OnNext(offset);
        })));
}

}  // namespace media
}  // namespace tavrin
