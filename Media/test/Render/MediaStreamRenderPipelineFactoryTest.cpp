/*
 * Checks which render pipelines MediaStreamRenderPipelineFactory builds for the tracks of a
 * stream, in what order it configures them, and how the playout delay follows from the stream
 * descriptions. The fixture builds the factory with real collaborators but gives it pipeline
 * builders that append their calls as text to one shared log, which the tests then compare entry
 * by entry. Tracks come from short session descriptions, so a test steers the factory through
 * description lines, track labels and the devices it passes. Time moves when a test advances the
 * settable clock and the manual timers. Playlist tests use a recording player builder that writes
 * to the same log.
 */
#include "Media/Audio/IAudioPipelineBuilder.h"
#include "Media/ILatencyMonitor.h"
#include "Media/IPayloadPipelineObserver.h"
#include "Media/IPlayerRenderDeviceBuilder.h"
#include "Media/IRenderDevice.h"
#include "Media/ISynchronizationService.h"
#include "Media/ISynchronizationServiceBuilder.h"
#include "Media/MediaStreamRenderPipelineFactory.h"
#include "Media/MediaStreamRenderPipelines.h"
#include "Media/MediaStreamSourceFactory.h"
#include "Media/PayloadPipelineObserver.h"
#include "Media/PayloadPipelineParametersFactory.h"
#include "Media/PayloadPipelineRenderDeviceFactory.h"
#include "Media/PlayoutDelay/PlayoutDelayOffsetControllerFactory.h"
#include "Media/RenderDeviceState.h"
#include "Media/Video/IVideoPipelineBuilder.h"
#include "Media/Video/IVideoRenderDevice.h"

#include "CommonTest/ManualTimerFactory.h"
#include "CommonTest/SettableTimeProvider.h"
#include "CommonTest/ThreadingTestServices.h"
#include "WebrtcTest/StreamTestServices.h"

#include "Common/Disposable/NullDisposable.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"
#include "Common/System/TavrinException.h"
#include "Common/System/Uri.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadPipelineFactory2.h"
#include "Webrtc/IMediaStream.h"
#include "Webrtc/IMediaStreamTrack.h"
#include "Webrtc/IStreamManager.h"
#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/IStreamSubscription.h"

#include <gtest/gtest.h>
#include <boost/uuid/uuid.hpp>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace {

using pipeline::MediaProtocol;
using std::chrono::milliseconds;
using Calls = std::vector<std::string>;

// The tracks of a received stream, each over a stream of the manager.
class FakeTrack final : public webrtc::IMediaStreamTrack {
public:
    // The stream may be null: one test passes nullptr to get a track that the factory cannot find
    // a subscription for. Tests normally go through the fixture's Track(), which supplies a stream
    // made by the manager.
    FakeTrack(uint8_t id, std::shared_ptr<webrtc::IStream> stream, boost::optional<std::string> label = boost::none)
        : label_(std::move(label)), stream_(std::move(stream)) {
        // A uuid has 16 bytes and just the last one is set, so ids from 1 to 255 give distinct
        // values and the other bytes stay zero.
        id_.data[15] = id;
    }

    protocol::sdp::SdpMediaValueType GetKind() const override { return {}; }
    boost::uuids::uuid GetId() const override { return id_; }
    const boost::optional<std::string>& GetLabel() const override { return label_; }
    bool IsEnabled() const override { return true; }
    void SetEnabled(bool) override {}
    bool IsMuted() const override { return false; }
    // The handler is dropped, so no track event ever reaches the factory. A NullDisposable is
    // returned instead of null so that a caller can hold and dispose the registration as usual.
    // The other registrations here and in FakeMediaStream do the same.
    std::unique_ptr<disposable::IDisposable> RegisterOnMuteHandler(
        const TrackEventHandler::InternalDelegateType&) override {
        return std::make_unique<disposable::NullDisposable>();
    }
    std::unique_ptr<disposable::IDisposable> RegisterOnUnMuteHandler(
        const TrackEventHandler::InternalDelegateType&) override {
        return std::make_unique<disposable::NullDisposable>();
    }
    webrtc::MediaStreamTrackReadyState GetReadyState() const override { return {}; }
    std::unique_ptr<disposable::IDisposable> RegisterOnStartedHandler(
        const TrackEventHandler::InternalDelegateType&) override {
        return std::make_unique<disposable::NullDisposable>();
    }
    std::unique_ptr<disposable::IDisposable> RegisterOnEndedHandler(
        const TrackEventHandler::InternalDelegateType&) override {
        return std::make_unique<disposable::NullDisposable>();
    }
    std::shared_ptr<IMediaStreamTrack> Clone() const override { return nullptr; }
    void Stop() override {}
    std::shared_ptr<webrtc::IStream> GetIStream() const override { return stream_; }
    void Print(std::ostream* stream) const override { *stream << "FakeTrack"; }

private:
    // The braces zero all 16 bytes, which matters because the constructor assigns just byte 15.
    boost::uuids::uuid id_{};
    const boost::optional<std::string> label_;
    const std::shared_ptr<webrtc::IStream> stream_;
};

// A stream with a fixed set of tracks. Audio and video are kept apart as they were passed in, and
// the vectors keep the order of the test, which is what makes "first video track" and "first audio
// track" meaningful. Adding, removing and stopping have no effect.
class FakeMediaStream final : public webrtc::IMediaStream {
public:
    FakeMediaStream(Tracks audio, Tracks video) : audio_(std::move(audio)), video_(std::move(video)) {}

    boost::uuids::uuid GetId() const override { return {}; }
    boost::uuids::uuid GetLabel() const override { return {}; }
    Tracks GetAudioTracks() const override { return audio_; }
    Tracks GetVideoTracks() const override { return video_; }
    Tracks GetApplicationTracks() const override { return {}; }
    // Audio tracks come before video tracks, each group in its own order.
    Tracks GetTracks() const override {
        Tracks all = audio_;
        all.insert(all.end(), video_.begin(), video_.end());
        return all;
    }
    std::shared_ptr<webrtc::IMediaStreamTrack> GetTrackById(boost::uuids::uuid) const override { return nullptr; }
    void AddTrack(const std::shared_ptr<webrtc::IMediaStreamTrack>&) override {}
    void RemoveTrack(const std::shared_ptr<webrtc::IMediaStreamTrack>&) override {}
    std::shared_ptr<IMediaStream> Clone() const override { return nullptr; }
    bool IsEnded() const override { return false; }
    void Stop() override {}
    std::unique_ptr<disposable::IDisposable> RegisterOnEndedHandler(
        const EndedEventHandler::InternalDelegateType&) override {
        return std::make_unique<disposable::NullDisposable>();
    }
    std::unique_ptr<disposable::IDisposable> RegisterOnAddTrackHandler(
        const TrackEventHandler::InternalDelegateType&) override {
        return std::make_unique<disposable::NullDisposable>();
    }
    std::unique_ptr<disposable::IDisposable> RegisterOnRemoveTrackHandler(
        const TrackEventHandler::InternalDelegateType&) override {
        return std::make_unique<disposable::NullDisposable>();
    }
    void Print(std::ostream* stream) const override { *stream << "FakeMediaStream"; }

private:
    const Tracks audio_;
    const Tracks video_;
};

// A pipeline that counts its disposals into the log.
class LoggedPipeline final : public disposable::IDisposable {
public:
    // The name is that of the builder which made the pipeline, so a disposal can be matched to its
    // track. The log is a raw pointer and has to outlive the pipeline; the fixture's calls_ does,
    // since pipelines are locals of the test body.
    LoggedPipeline(std::string name, Calls* calls) : name_(std::move(name)), calls_(calls) {}
    std::unique_ptr<IDisposable> Clone() const override { return std::make_unique<LoggedPipeline>(name_, calls_); }
    // There is no guard against a second call, so disposing twice would leave two entries and
    // break an exact comparison of the log. Destroying the pipeline without Dispose() writes
    // nothing.
    void Dispose() override { calls_->push_back(name_ + " disposed"); }

private:
    const std::string name_;
    Calls* const calls_;
};

// Writes down the settings that matter to the stream factory, named by the kind of builder and its number.
template <typename Interface>
class RecordingBuilder : public Interface {
public:
    // The name is the kind plus a number, such as "audio0", and prefixes each entry of this
    // builder. Being a template over the interface lets the audio and video builders share one
    // recording of their common settings, while every setter still returns the interface type
    // needed for chaining.
    RecordingBuilder(std::string name, Calls* calls) : name_(std::move(name)), calls_(calls) {}

    Interface& WithInputMediaProtocol(const MediaProtocol& protocol) override {
        return Note("input " + ::testing::PrintToString(protocol));
    }
    Interface& WithOutputMediaProtocols(const std::unordered_set<MediaProtocol>& protocols) override {
        // Notes one protocol of the set, so the set must not be empty. With several protocols, the
        // one written down would depend on the iteration order of the unordered set.
        return Note("output " + ::testing::PrintToString(*protocols.begin()));
    }
    Interface& WithMediaSsrc(const pipeline::PayloadIdentifier& ssrc) override {
        return Note("ssrc " + std::to_string(ssrc.GetValue()));
    }
    Interface& WithSink(const std::shared_ptr<pipeline::ISharedPayloadFilter>& sink) override {
        // The sink is identified by its own Print() output, which is why the tests expect "sink
        // RenderDeviceSinkFilter[]". It is dereferenced here and so must not be null.
        std::ostringstream printed;
        sink->Print(&printed);
        return Note("sink " + printed.str());
    }
    Interface& WithSource(const std::shared_ptr<IMediaSource>& source) override {
        // Objects without a useful printed form are reduced to present or absent, which keeps the
        // expected lists free of addresses and still tells a null argument from a real one.
        return Note(source ? "source" : "no source");
    }
    Interface& WithParameters(const std::shared_ptr<PayloadPipelineParameters>& parameters) override {
        return Note(parameters ? "parameters" : "no parameters");
    }
    Interface& WithPipelineObserver(const std::shared_ptr<IPayloadPipelineObserver>& observer) override {
        // The null case is a real outcome: with two audio tracks and one audio observer, the
        // second builder is expected to log "no observer".
        return Note(observer ? "observer" : "no observer");
    }
    Interface& WithSynchronizationService(const std::shared_ptr<ISynchronizationService>&) override {
        // The pointer is not examined, because the recording synchronization builder hands out a
        // null service. The entry proves that the setter was called, and nothing about its
        // argument.
        return Note("synchronization");
    }
    Interface& WithTelemetryEventNotifier(
        const std::shared_ptr<protocol::telemetry::ITelemetryEventNotifier>&) override {
        return Note("telemetry");
    }
    Interface& WithDecodeMode(const RenderPipelineDecodeMode& mode) override {
        return Note("decode " + ::testing::PrintToString(mode));
    }
    Interface& WithoutDispatcher() override { return Note("without dispatcher"); }
    Interface& WithDispatcherQueueSizeOverride(const std::chrono::microseconds& size) override {
        // The count is in microseconds, so the "queue 4000000" expected by the origination test is
        // a queue of four seconds.
        return Note("queue " + std::to_string(size.count()));
    }
    Interface& WithoutLateOrEarlyPacketDropping() override { return Note("without late dropping"); }
    Interface& WithoutOverlapOrGapHandling() override { return Note("without overlap handling"); }
    Interface& WithPreAndPostRollProcessing() override { return Note("pre and post roll"); }
    std::unique_ptr<disposable::IDisposable> BuildPayloadPipeline() const override {
        // Logged as the last entry of a builder, which the origination test relies on when it cuts
        // the final entry off. The method is const, yet it can write because calls_ is a constant
        // pointer to a log that is not constant.
        calls_->push_back(name_ + ": built");
        return std::make_unique<LoggedPipeline>(name_, calls_);
    }

protected:
    // Writes entries of the form "video0: source". Of() searches for exactly this name, colon and
    // space, so the separator has to stay the same in both places.
    Interface& Note(const std::string& call) {
        calls_->push_back(name_ + ": " + call);
        return *this;
    }

    const std::string name_;
    Calls* const calls_;
};

// Adds the one setting that video builders have beyond the shared ones. The mode is logged as its
// integer value, so the value 2 that the fixture casts to the enumeration appears as "hardware 2".
class RecordingVideoBuilder final : public RecordingBuilder<video::IVideoPipelineBuilder> {
public:
    using RecordingBuilder::RecordingBuilder;
    video::IVideoPipelineBuilder& WithHardwareAcceleratedDecodingMode(
        const HardwareAcceleratedDecodingMode& mode) override {
        return Note("hardware " + std::to_string(static_cast<int>(mode)));
    }
};

// Adds the audio settings. Of these, just the sample rate is logged with its value; the others
// leave a bare word, enough to make an unexpected call show up in an exact comparison.
class RecordingAudioBuilder final : public RecordingBuilder<audio::IAudioPipelineBuilder> {
public:
    using RecordingBuilder::RecordingBuilder;
    audio::IAudioPipelineBuilder& WithDesiredBitRateInBitsPerSecond(const system::BitsPerSecond&) override {
        return Note("bit rate");
    }
    audio::IAudioPipelineBuilder& WithAudioChannels(const pipeline::audio::AudioChannels&) override {
        return Note("channels");
    }
    audio::IAudioPipelineBuilder& WithAudioSampleRate(const pipeline::audio::Audio::SampleRate& rate) override {
        return Note("sample rate " + std::to_string(rate.value()));
    }
    audio::IAudioPipelineBuilder& WithAudioFecRedundancyPercentage(const uint64_t&) override { return Note("fec"); }
};

// Numbers the builders of one kind in the order they are created. The audio and video factories
// are separate objects with separate counters, so the first of each is "audio0" and "video0", and
// a name tells which track a builder was made for.
template <typename Builder, typename Interface>
class RecordingBuilderFactory final : public generic::IFactory<Interface, meta::TypeList<>> {
public:
    RecordingBuilderFactory(std::string kind, Calls* calls) : kind_(std::move(kind)), calls_(calls) {}
    std::shared_ptr<Interface> Create() const override {
        // The number is taken before the increment, so counting starts at 0. It is never reset:
        // clearing the log between cases does not restart the names, and the next builder after
        // "audio0" is "audio1".
        return std::make_shared<Builder>(kind_ + std::to_string(made_++), calls_);
    }

private:
    const std::string kind_;
    Calls* const calls_;
    // Mutable because Create() is const and still has to count.
    mutable int made_ = 0;
};

// Logs how many subscriptions are handed over together, and accepts every other setting silently.
// This lets a test see that synchronization covers more streams than are rendered.
class RecordingSynchronizationBuilder final : public ISynchronizationServiceBuilder {
public:
    explicit RecordingSynchronizationBuilder(Calls* calls) : calls_(calls) {}
    ISynchronizationServiceBuilder& AddSubscription(const std::shared_ptr<webrtc::IStreamSubscription>&) override {
        return *this;
    }
    ISynchronizationServiceBuilder& AddSubscriptions(
        const std::vector<std::shared_ptr<webrtc::IStreamSubscription>>& subscriptions) override {
        calls_->push_back("synchronizing " + std::to_string(subscriptions.size()));
        return *this;
    }
    ISynchronizationServiceBuilder& AddSwitchingStream(
        const std::shared_ptr<webrtc::ISwitchingStreamStrategy>&) override {
        return *this;
    }
    ISynchronizationServiceBuilder& AddSwitchingStreams(
        const std::vector<std::shared_ptr<webrtc::ISwitchingStreamStrategy>>&) override {
        return *this;
    }
    ISynchronizationServiceBuilder& WithMinimumTimeBaseAdjustmentIntervalDuration(const milliseconds&) override {
        return *this;
    }
    ISynchronizationServiceBuilder& WithoutSenderReportRolloverCounter() override { return *this; }
    ISynchronizationServiceBuilder& WithoutTimeBaseAdjustments() override { return *this; }
    // Null is enough here, since the recording pipeline builders note that a service was set
    // without using it.
    std::shared_ptr<ISynchronizationService> BuildSynchronizationService() override { return nullptr; }

private:
    Calls* const calls_;
};

class RecordingSynchronizationBuilderFactory final
    : public generic::IFactory<ISynchronizationServiceBuilder, meta::TypeList<>> {
public:
    explicit RecordingSynchronizationBuilderFactory(Calls* calls) : calls_(calls) {}
    std::shared_ptr<ISynchronizationServiceBuilder> Create() const override {
        return std::make_shared<RecordingSynchronizationBuilder>(calls_);
    }

private:
    Calls* const calls_;
};

// Keeps the latency sources it is given, so a test can count them: one is expected for each track
// that is rendered. It measures nothing itself.
class CountingLatencyMonitor final : public ILatencyMonitor {
public:
    void Print(std::ostream* stream) const override { *stream << "CountingLatencyMonitor"; }
    void AddSource(const std::shared_ptr<LatencyObservable>& source) override { sources.push_back(source); }
    std::shared_ptr<LatencyObservable> GetLatency() const override { return nullptr; }
    std::vector<std::shared_ptr<LatencyObservable>> sources;
};

// A device that discards its payloads. The fixture uses it for video and also as the plain render
// device for audio, since the video interface converts to IRenderDevice.
class InertVideoDevice final : public video::IVideoRenderDevice {
public:
    void Render(const std::shared_ptr<pipeline::Payload>&) override {}
    std::shared_ptr<IRenderDeviceState> GetState() const override { return nullptr; }
    std::shared_ptr<IRenderDeviceControl> GetRenderDeviceControls() override { return nullptr; }
};

// A player that writes down how it was built and what it was told to render.
class RecordingPlayer final : public IRenderDevice {
public:
    RecordingPlayer(std::shared_ptr<IRenderDeviceState> state, Calls* calls)
        : state_(std::move(state)), calls_(calls) {}
    void Render(const std::shared_ptr<pipeline::Payload>& payload) override {
        // Logs the control type of the payload, which gives "render Play" when the factory starts
        // playback.
        calls_->push_back("render " +
                          ::testing::PrintToString(payload->GetPayloadInfo().GetControlInfo().GetControlPayloadType()));
    }
    // Unlike InertVideoDevice, the player returns a real state object, created for it by the
    // player builder, so code that watches the state has something to attach to.
    std::shared_ptr<IRenderDeviceState> GetState() const override { return state_; }
    std::shared_ptr<IRenderDeviceControl> GetRenderDeviceControls() override { return nullptr; }

private:
    const std::shared_ptr<IRenderDeviceState> state_;
    Calls* const calls_;
};

// Stands in for the builder of a playlist player. Its entries carry no name prefix, because a
// playlist test has one player and compares the whole log, including the order in which
// certificate, playlist and build arrive.
class RecordingPlayerBuilder final : public IPlayerRenderDeviceBuilder {
public:
    RecordingPlayerBuilder(std::shared_ptr<event::EventHandlerFactory> events, Calls* calls)
        : events_(std::move(events)), calls_(calls) {}
    RecordingPlayerBuilder& WithPlaylist(const system::Uri& playlist) override {
        calls_->push_back("playlist " + playlist.GetText());
        return *this;
    }
    RecordingPlayerBuilder& WithWidevineServiceCertificate(const system::Uri& certificate) override {
        calls_->push_back("certificate " + certificate.GetText());
        return *this;
    }
    std::shared_ptr<IRenderDevice> BuildRenderDevice() override {
        calls_->push_back("built");
        auto built = std::make_shared<RecordingPlayer>(std::make_shared<RenderDeviceState>(events_), calls_);
        // Remembers the player weakly. A strong reference here would keep it alive and hide
        // whether the pipelines have let go of it, which is what the playlist test checks with
        // expired().
        device = built;
        return built;
    }
    std::weak_ptr<IRenderDevice> device;

private:
    const std::shared_ptr<event::EventHandlerFactory> events_;
    Calls* const calls_;
};

// Holds the factory under test with its collaborators. Members are initialised in the order of
// their declaration, and later initialisers use earlier members: factory_ needs the services,
// logger, clock, timers and payloads above it, and observer_ needs events_. Moving a member up or
// down can therefore make an initialiser read something not yet constructed.
class MediaStreamRenderPipelineFactoryTest : public testing::Test {
protected:
    // Builds one audio section. The extra text goes in front of the ssrc line and has to end with
    // its own newline, otherwise the two lines would merge into one. The ssrc is what the builder
    // later logs, so 11 appears as "ssrc 11".
    static std::string Audio(uint32_t ssrc, const std::string& extra = "") {
        return "m=audio 9 UDP/TLS/RTP/SAVPF 111\nc=IN IP4 0.0.0.0\na=rtpmap:111 opus/48000/2\n" + extra +
               "a=ssrc:" + std::to_string(ssrc) + " cname:render\n";
    }
    static std::string Video(uint32_t ssrc, const std::string& extra = "") {
        return "m=video 9 UDP/TLS/RTP/SAVPF 96\nc=IN IP4 0.0.0.0\na=rtpmap:96 VP8/90000\n" + extra +
               "a=ssrc:" + std::to_string(ssrc) + " cname:render\n";
    }

    // Creates a stream from a description with a single media section and wraps it in a track. The
    // section and its extra lines are media level, while sessionExtra is placed before the first
    // "m=" line and so belongs to the whole session.
    std::shared_ptr<webrtc::IMediaStreamTrack> Track(const std::string& section,
                                                     boost::optional<std::string> label = boost::none,
                                                     const std::string& sessionExtra = "") {
        const auto origin = streams_.streamManager->CreateStream(
            streams_.Read(webrtc::test::StreamTestServices::SessionLines() + sessionExtra + section));
        origins_.push_back(origin);
        // The origin has already been stored, so the first track gets id 1 and each later one the
        // next number within the test.
        return std::make_shared<FakeTrack>(static_cast<uint8_t>(origins_.size()), origin, std::move(label));
    }

    // Calls the factory with the fixture's devices and monitors. The two flags decide whether a
    // device is passed at all; effective may be null when a test has no interest in the playout
    // delay, and otherwise receives the observable.
    std::unique_ptr<MediaStreamRenderPipelines> Create(
        const std::shared_ptr<webrtc::IMediaStream>& stream, bool audioDevice, bool videoDevice,
        const IMediaStreamRenderPipelineFactory::Observers& audioObservers,
        const IMediaStreamRenderPipelineFactory::Observers& videoObservers,
        std::shared_ptr<IMediaStreamRenderPipelineFactory::EffectivePlayoutDelay>* effective) {
        // An empty optional means "no device", which is different from an optional holding a null
        // pointer. Tracks of a kind without a device are expected to get no pipeline.
        boost::optional<std::shared_ptr<IRenderDevice>> audio;
        boost::optional<std::shared_ptr<video::IVideoRenderDevice>> video;
        if (audioDevice) {
            audio = audioDevice_;
        }
        if (videoDevice) {
            video = videoDevice_;
        }
        return factory_->CreateForWebrtcMediaStream(stream, audio, video, audioObservers, videoObservers, audioLatency_,
                                                    videoLatency_, boost::none, boost::none, nullptr, override_,
                                                    static_cast<HardwareAcceleratedDecodingMode>(2), effective,
                                                    RenderPipelineDecodeMode::kNormal);
    }

    // The calls of one builder, without its name.
    Calls Of(const std::string& name) const {
        Calls of;
        for (const auto& call : calls_) {
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test. Including ": " keeps "audio1" from matching "audio10: ..." and leaves out
            // "audio0 disposed". For "audio0: source" the cut is at 6 + 2 = 8, leaving "source".
            if (call.rfind(name + ": ", 0) == 0) {
                of.push_back(call.substr(name.size() + 2));
            }
        }
        return of;
    }

    tavrin::test::ThreadingTestServices threading_;
    webrtc::test::StreamTestServices streams_;
    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("StreamRender", boost::none, false);
    std::shared_ptr<observable::ObservableFactory> observables_ = std::make_shared<observable::ObservableFactory>(
        std::make_shared<observable::ObservableUtilities>(streams_.disposableFactory), streams_.disposableFactory);
    std::shared_ptr<event::EventHandlerFactory> events_ =
        std::make_shared<event::EventHandlerFactory>(streams_.disposableFactory);
    std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ = std::make_shared<tavrin::test::SettableTimeProvider>();
    std::shared_ptr<tavrin::test::ManualTimerFactory> timers_ = std::make_shared<tavrin::test::ManualTimerFactory>();
    std::shared_ptr<pipeline::PayloadFactory> payloads_ = std::make_shared<pipeline::PayloadFactory>();
    // The one log that all recording objects write to through raw pointers. It is declared before
    // factory_ and therefore destroyed after it, so the builder factories do not outlive the log
    // they point to.
    Calls calls_;
    std::shared_ptr<const MediaStreamRenderPipelineFactory> factory_ =
        std::make_shared<const MediaStreamRenderPipelineFactory>(
            std::make_shared<const RecordingBuilderFactory<RecordingAudioBuilder, audio::IAudioPipelineBuilder>>(
                "audio", &calls_),
            std::make_shared<const RecordingBuilderFactory<RecordingVideoBuilder, video::IVideoPipelineBuilder>>(
                "video", &calls_),
            std::make_shared<MediaStreamSourceFactory>(
                streams_.disposableFactory, std::make_shared<memory::BufferFactory>(), events_, clock_, payloads_,
                std::make_shared<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>(logger_),
                std::make_shared<PayloadPipelineRenderDeviceFactory>(logger_), logger_),
            std::make_shared<PayloadPipelineParametersFactory>(observables_), streams_.streamManager,
            streams_.disposableFactory, clock_, payloads_, threading_.dispatcherFactory, timers_,
            std::make_shared<playoutdelay::PlayoutDelayOffsetControllerFactory>(timers_, clock_, observables_, logger_),
            std::make_shared<const RecordingSynchronizationBuilderFactory>(&calls_), logger_);
    std::shared_ptr<IRenderDevice> audioDevice_ = std::make_shared<InertVideoDevice>();
    std::shared_ptr<video::IVideoRenderDevice> videoDevice_ = std::make_shared<InertVideoDevice>();
    std::shared_ptr<CountingLatencyMonitor> audioLatency_ = std::make_shared<CountingLatencyMonitor>();
    std::shared_ptr<CountingLatencyMonitor> videoLatency_ = std::make_shared<CountingLatencyMonitor>();
    // Stands for the application's wish for a playout delay. Pushing a duration sets it and
    // pushing none withdraws it; tests that push nothing see the stream's own delay.
    std::shared_ptr<observable::ISubject<boost::optional<milliseconds>, std::exception>> override_ =
        observables_->CreateSubject<boost::optional<milliseconds>, std::exception>();
    std::shared_ptr<PayloadPipelineObserver> observer_ = std::make_shared<PayloadPipelineObserver>(events_);
    std::vector<std::shared_ptr<webrtc::IStreamOrigin>> origins_;
};

// Two audio and two video tracks are offered, with both devices present. The exact lists check the
// order of the settings as well as their presence, and because these descriptions carry
// "create-offer-or-answer", nothing may stand between the decode mode and the build.
TEST_F(MediaStreamRenderPipelineFactoryTest, EachAudioTrackAndTheFirstVideoTrackGetABuilderInTheOrderOfTheirSettings) {
    const auto stream = std::make_shared<FakeMediaStream>(
        webrtc::IMediaStream::Tracks{Track(Audio(11, "a=x-sdp-origination:create-offer-or-answer\n")),
                                     Track(Audio(12, "a=x-sdp-origination:create-offer-or-answer\n"))},
        webrtc::IMediaStream::Tracks{Track(Video(21, "a=x-sdp-origination:create-offer-or-answer\n")),
                                     Track(Video(22))});
    std::shared_ptr<IMediaStreamRenderPipelineFactory::EffectivePlayoutDelay> effective;
    // One observer per kind is passed on purpose, so the second audio track is left without a
    // counterpart.
    auto pipelines = Create(stream, true, true, {observer_}, {observer_}, &effective);

    EXPECT_EQ(Of("video0"),
              (Calls{"hardware 2", "source", "input VP8", "output NV12", "ssrc 21", "parameters",
                     "sink RenderDeviceSinkFilter[]", "observer", "synchronization", "decode Normal", "built"}));
    EXPECT_EQ(Of("audio0"),
              (Calls{"sample rate 48000", "source", "input opus", "output PCM", "ssrc 11", "parameters",
                     "sink RenderDeviceSinkFilter[]", "observer", "synchronization", "decode Normal", "built"}));
    // Index 7 is the observer's place: sample rate, source, input, output, ssrc, parameters and
    // sink take 0 to 6.
    EXPECT_EQ(Of("audio1")[7], "no observer");
    EXPECT_TRUE(Of("video1").empty());
    // All four subscriptions are synchronized, though only three render.
    EXPECT_EQ(calls_.front(), "synchronizing 4");
    ASSERT_EQ(pipelines->GetAudioPipelines().size(), 2u);
    ASSERT_EQ(pipelines->GetVideoPipelines().size(), 1u);
    EXPECT_EQ(pipelines->GetAudioPipelineSubscriptions().size(), 2u);
    EXPECT_EQ(audioLatency_->sources.size(), 2u);
    EXPECT_EQ(videoLatency_->sources.size(), 1u);

    // The effective playout delay is the video stream's, in milliseconds.
    ASSERT_NE(effective, nullptr);
    std::vector<int64_t> delays;
    // Subscribing delivers the current value at once, as the check below runs without any time
    // having passed. The subscription object has to be kept for as long as values are wanted.
    const auto watching = effective->Subscribe(IMediaStreamRenderPipelineFactory::EffectivePlayoutDelay::SubscriberType(
        [&delays](const milliseconds& delay) { delays.push_back(delay.count()); }));
    EXPECT_EQ(delays, std::vector<int64_t>{230});

    // Cleared so that the comparison sees the disposals alone. Audio pipelines are expected to go
    // first, in track order, and then the video pipeline.
    calls_.clear();
    pipelines->Dispose();
    EXPECT_EQ(calls_, (Calls{"audio0 disposed", "audio1 disposed", "video0 disposed"}));
    EXPECT_THROW(pipelines->Clone(), system::TavrinException);
}

// Each case gives both tracks the same origination line and compares the optional settings made
// after the decode mode. Audio and video differ for "get-user-media", where audio also drops
// overlap handling. There "without late dropping" is listed twice, because the log keeps repeated
// calls and the comparison is exact.
TEST_F(MediaStreamRenderPipelineFactoryTest, TheDescriptionsOriginationDecidesDroppingAndRollProcessing) {
    const struct {
        const char* origination;
        Calls audio;
        Calls video;
    } cases[] = {
        {"create-offer-or-answer", {}, {}},
        {"",
         {"pre and post roll", "queue 4000000", "without late dropping"},
         {"pre and post roll", "queue 4000000", "without late dropping"}},
        {"get-user-media",
         {"without late dropping", "without overlap handling", "pre and post roll", "queue 4000000",
          "without late dropping"},
         {"without late dropping", "pre and post roll", "queue 4000000", "without late dropping"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.origination);
        // When the text has no first character, the attribute line is left out altogether, so the
        // case tests a description without an origination and not one with a blank value.
        const std::string line =
            *c.origination ? std::string("a=x-sdp-origination:") + c.origination + "\n" : std::string();
        const auto stream = std::make_shared<FakeMediaStream>(webrtc::IMediaStream::Tracks{Track(Audio(11, line))},
                                                              webrtc::IMediaStream::Tracks{Track(Video(21, line))});
        calls_.clear();
        // The copy goes on using the same recording builder factories, so their counters continue.
        // That is what makes the names further down line up with the case index.
        factory_ = std::make_shared<const MediaStreamRenderPipelineFactory>(*factory_);
        const auto pipelines = Create(stream, true, true, {}, {}, nullptr);
        const auto adjustments = [](Calls calls) {
            // What comes between the decode mode and the build.
            const auto decode = std::find_if(calls.begin(), calls.end(),
                                             [](const std::string& call) { return call.rfind("decode", 0) == 0; });
            // Takes what lies between "decode ..." and the final "built", so both entries must be
            // in the log. In the first case they are neighbours and the range is empty. The lambda
            // receives its list by value, which keeps the iterators within one live container.
            return Calls(decode + 1, calls.end() - 1);
        };
        // The pointer difference gives the index of the case, which works because c is a reference
        // into the array. Each case creates one builder of each kind, so case 2 finds its entries
        // under "audio2" and "video2".
        const std::string audioName = "audio" + std::to_string(&c - cases);
        const std::string videoName = "video" + std::to_string(&c - cases);
        EXPECT_EQ(adjustments(Of(audioName)), c.audio);
        EXPECT_EQ(adjustments(Of(videoName)), c.video);
    }
}

// The video track announces 400 ms and the first audio track 120 ms. Without a video device the
// video value must not count, and the expected delay is 120, not 400 and not a value taken from
// the second audio track.
TEST_F(MediaStreamRenderPipelineFactoryTest, WithoutAVideoDeviceTheFirstAudioTrackGivesThePlayoutDelay) {
    const auto stream = std::make_shared<FakeMediaStream>(
        webrtc::IMediaStream::Tracks{Track(Audio(11, "a=x-playout-delay:120\n")), Track(Audio(12))},
        webrtc::IMediaStream::Tracks{Track(Video(21, "a=x-playout-delay:400\n"))});
    std::shared_ptr<IMediaStreamRenderPipelineFactory::EffectivePlayoutDelay> effective;
    const auto pipelines = Create(stream, true, false, {}, {}, &effective);
    EXPECT_TRUE(Of("video0").empty());
    EXPECT_EQ(pipelines->GetAudioPipelines().size(), 2u);
    ASSERT_NE(effective, nullptr);
    std::vector<int64_t> delays;
    const auto watching = effective->Subscribe(IMediaStreamRenderPipelineFactory::EffectivePlayoutDelay::SubscriberType(
        [&delays](const milliseconds& delay) { delays.push_back(delay.count()); }));
    EXPECT_EQ(delays, std::vector<int64_t>{120});
}

// Both subscriptions are still handed to synchronization, but no builder is used and no effective
// delay is given out. The result has to stay alive in pipelines while the timer is advanced, since
// the check is that work is still scheduled.
TEST_F(MediaStreamRenderPipelineFactoryTest, WithoutDevicesNothingRendersYetTheControllerRuns) {
    const auto stream = std::make_shared<FakeMediaStream>(webrtc::IMediaStream::Tracks{Track(Audio(11))},
                                                          webrtc::IMediaStream::Tracks{Track(Video(21))});
    std::shared_ptr<IMediaStreamRenderPipelineFactory::EffectivePlayoutDelay> effective;
    const auto pipelines = Create(stream, false, false, {}, {}, &effective);
    EXPECT_EQ(calls_, Calls{"synchronizing 2"});
    EXPECT_TRUE(pipelines->GetAudioPipelines().empty());
    EXPECT_TRUE(pipelines->GetVideoPipelines().empty());
    EXPECT_EQ(effective, nullptr);
    // Started: its 100 ms evaluations are due on the timer.
    EXPECT_GE(timers_->AdvanceBy(std::chrono::milliseconds(100)), 1u);

    // A null stream is valid input and gives a result without pipelines, even though devices are
    // passed.
    const auto empty = factory_->CreateForWebrtcMediaStream(
        nullptr, audioDevice_, videoDevice_, {}, {}, audioLatency_, videoLatency_, boost::none, boost::none, nullptr,
        override_, static_cast<HardwareAcceleratedDecodingMode>(2), nullptr, RenderPipelineDecodeMode::kNormal);
    EXPECT_TRUE(empty->GetAudioPipelines().empty());
}

TEST_F(MediaStreamRenderPipelineFactoryTest, SubscriptionsWithoutAProtocolAreRefused) {
    // These sections name a payload type but lack the "a=rtpmap" line that Audio() and Video()
    // write, so no protocol can be found for it.
    const std::string bare = "m=video 9 UDP/TLS/RTP/SAVPF 96\nc=IN IP4 0.0.0.0\na=ssrc:21 cname:render\n";
    const std::string bareAudio = "m=audio 9 UDP/TLS/RTP/SAVPF 111\nc=IN IP4 0.0.0.0\na=ssrc:11 cname:render\n";
    const struct {
        const char* name;
        bool audio;
        std::string section;
        const char* message;
    } cases[] = {
        {"video", false, bare, "Require a media protocol to build video pipeline"},
        {"audio", true, bareAudio, "Require a media protocol to build audio pipeline"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto track = Track(c.section);
        // The track is placed in one list and the other stays empty, so the message can come from
        // just the kind under test.
        const auto stream = std::make_shared<FakeMediaStream>(
            c.audio ? webrtc::IMediaStream::Tracks{track} : webrtc::IMediaStream::Tracks{},
            c.audio ? webrtc::IMediaStream::Tracks{} : webrtc::IMediaStream::Tracks{track});
        try {
            Create(stream, true, true, {}, {}, nullptr);
            // FAIL() records the failure and returns from the test without throwing, so the
            // handler below does not catch it, and the remaining cases are not run.
            FAIL() << "built without a protocol";
        } catch (const system::TavrinException& error) {
            // Looks for the message inside the text, which allows the exception to add details
            // around it. The full text is printed if the search fails.
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

TEST_F(MediaStreamRenderPipelineFactoryTest, ATrackWithoutAStreamHasNoSubscription) {
    // The track is made directly, because Track() would always give it a stream.
    const auto stream = std::make_shared<FakeMediaStream>(
        webrtc::IMediaStream::Tracks{std::make_shared<FakeTrack>(1, nullptr)}, webrtc::IMediaStream::Tracks{});
    try {
        Create(stream, true, true, {}, {}, nullptr);
        FAIL() << "built without a subscription";
    } catch (const system::TavrinException& error) {
        EXPECT_NE(std::string(error.what()).find("Not a valid stream subscription"), std::string::npos);
    }
    // Even the "synchronizing" entry is missing, so the refusal comes before any builder is
    // touched.
    EXPECT_TRUE(calls_.empty());
}

// A track is chosen by its label: it must end in "m3u8", in upper or lower case. "M3U8" alone is
// enough, while "m3u" and "live.m3u8?" are not. Labels may be missing, and a stream without a
// matching track is refused with an exception.
TEST_F(MediaStreamRenderPipelineFactoryTest, APlaylistTrackPlaysThroughThePlayerUntilDisposed) {
    const std::string playlist = "a=x-playlist:https://example.com/live/index.m3u8\n";
    const struct {
        const char* name;
        std::vector<boost::optional<std::string>> labels;
        int played;  // the track that plays, or -1
    } cases[] = {
        {"lower case", {std::string("live.m3u8")}, 0},
        {"upper case, exactly the suffix", {std::string("M3U8")}, 0},
        {"the first of two", {std::string("a.m3u8"), std::string("b.M3u8")}, 0},
        {"after others", {boost::none, std::string("m3u"), std::string("x.m3u8")}, 2},
        {"something after the suffix", {std::string("live.m3u8?")}, -1},
        {"no tracks", {}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        calls_.clear();
        webrtc::IMediaStream::Tracks tracks;
        for (const auto& label : c.labels) {
            // All tracks of a case share the same section, so the label is the single thing that
            // tells them apart.
            tracks.push_back(Track(Video(21, playlist), label));
        }
        const auto stream = std::make_shared<FakeMediaStream>(webrtc::IMediaStream::Tracks{}, tracks);
        // A new builder for each case, so its weak device starts out empty and cannot refer to the
        // player of an earlier case.
        const auto player = std::make_shared<RecordingPlayerBuilder>(events_, &calls_);
        if (c.played < 0) {
            try {
                factory_->CreateForStreamingMediaStream(stream, player);
                FAIL() << "played without a playlist track";
            } catch (const system::TavrinException& error) {
                EXPECT_NE(std::string(error.what()).find("No HLS track found"), std::string::npos);
            }
            continue;
        }
        auto pipelines = factory_->CreateForStreamingMediaStream(stream, player);
        // Creating the pipeline already starts playback, as the Play payload arrives without a
        // further call. No certificate entry appears because the description has none.
        EXPECT_EQ(calls_, (Calls{"playlist https://example.com/live/index.m3u8", "built", "render Play"}));
        EXPECT_TRUE(pipelines->GetAudioPipelines().empty());
        ASSERT_EQ(pipelines->GetVideoPipelines().size(), 1u);
        EXPECT_EQ(pipelines->GetVideoPipelines()[0]->GetSubscription()->GetSdp()->GetSdpMedias().size(), 1u);
        // The player has to live while the pipelines do, and the result is the one holding it, as
        // the builder keeps a weak reference. After Dispose() it must be gone although the
        // pipelines object still exists, so disposal itself has to release it.
        EXPECT_FALSE(player->device.expired());
        pipelines->Dispose();
        EXPECT_TRUE(player->device.expired());
    }
}

// The certificate attribute stands at session level while the playlist stands in the media
// section, and both must reach the player, certificate first. The second half shows that a
// matching label does not replace the playlist attribute.
TEST_F(MediaStreamRenderPipelineFactoryTest, TheCertificateMayComeFromTheSessionAndThePlaylistMustBeGiven) {
    const std::string label = "live.m3u8";
    const auto player = std::make_shared<RecordingPlayerBuilder>(events_, &calls_);
    const auto session = std::make_shared<FakeMediaStream>(
        webrtc::IMediaStream::Tracks{},
        webrtc::IMediaStream::Tracks{Track(Video(21, "a=x-playlist:https://example.com/a.m3u8\n"), label,
                                           "a=x-widevine-service-certificate:https://example.com/cert\n")});
    const auto pipelines = factory_->CreateForStreamingMediaStream(session, player);
    EXPECT_EQ(calls_, (Calls{"certificate https://example.com/cert", "playlist https://example.com/a.m3u8", "built",
                             "render Play"}));

    // The label still selects the track, so the refusal comes from the missing attribute and not
    // from the search for a track. The expected text stops at the bracket because what follows it
    // is not checked.
    const auto withoutPlaylist = std::make_shared<FakeMediaStream>(
        webrtc::IMediaStream::Tracks{}, webrtc::IMediaStream::Tracks{Track(Video(21), label)});
    try {
        factory_->CreateForStreamingMediaStream(withoutPlaylist, player);
        FAIL() << "played without a playlist";
    } catch (const system::TavrinException& error) {
        EXPECT_NE(std::string(error.what()).find("No playlist attribute found in ["), std::string::npos);
    }
}

TEST_F(MediaStreamRenderPipelineFactoryTest, TheApplicationsOverrideMovesThePlayoutDelayThroughTheController) {
    const auto stream = std::make_shared<FakeMediaStream>(webrtc::IMediaStream::Tracks{Track(Audio(11))},
                                                          webrtc::IMediaStream::Tracks{Track(Video(21))});
    std::shared_ptr<IMediaStreamRenderPipelineFactory::EffectivePlayoutDelay> effective;
    const auto pipelines = Create(stream, true, true, {}, {}, &effective);
    ASSERT_NE(effective, nullptr);
    std::vector<int64_t> delays;
    // Subscribed before the override is pushed, so the first value collected is the stream's own
    // 230 ms.
    const auto watching = effective->Subscribe(IMediaStreamRenderPipelineFactory::EffectivePlayoutDelay::SubscriberType(
        [&delays](const milliseconds& delay) { delays.push_back(delay.count()); }));
    const auto run = [this](int ticks) {
        for (int tick = 0; tick < ticks; ++tick) {
            // The clock moves before the timers, so a callback fired by this step already reads
            // the new time. Both are needed: one supplies the time and the other the callbacks.
            // Twenty ticks make 2 seconds and a hundred make 10.
            clock_->Advance(std::chrono::milliseconds(100));
            timers_->AdvanceBy(std::chrono::milliseconds(100));
        }
    };

    override_->OnNext(milliseconds(330));  // 100 ms above the stream's own 230 ms
    run(20);
    ASSERT_FALSE(delays.empty());
    EXPECT_EQ(delays.front(), 230);
    EXPECT_EQ(delays.back(), 330);
    // The delay may climb in steps or repeat itself, but it must not fall back. Together with a
    // last value of 330 this also rules out going beyond the target on the way.
    EXPECT_TRUE(std::is_sorted(delays.begin(), delays.end()));

    // Withdrawing the override must bring the delay back to the stream's own value. Just the final
    // value is compared, since the list still contains the earlier rise.
    override_->OnNext(boost::none);
    run(100);
    EXPECT_EQ(delays.back(), 230);
}

// The room of a stream is its announced maximum less its delay: 500 - 200 = 300 and 250 - 100 =
// 150, so the two together allow 150. With no maximum at all the result is 800. A playout delay
// line lacking a maximum turns found to false, even if another stream supplies the 300, whereas a
// stream without any such line leaves it true.
TEST(PlayoutDelayOffsetControllerFactoryTest, TheLargestOffsetIsTheSmallestRoomBelowAnAnnouncedMaximum) {
    webrtc::test::StreamTestServices streams;
    std::vector<std::shared_ptr<webrtc::IStreamOrigin>> origins;
    // Makes a subscription through the stream factory directly, without the manager. The origins
    // are collected outside the lambda so that they last until the end of the test.
    const auto subscription = [&](const std::string& extra) {
        origins.push_back(streams.streamFactory->CreateStreamOrigin(
            streams.Read(webrtc::test::StreamTestServices::SessionLines() +
                         "m=audio 9 UDP/TLS/RTP/SAVPF 111\nc=IN IP4 0.0.0.0\na=rtpmap:111 opus/48000/2\n" + extra +
                         "a=ssrc:1 cname:delay\n")));
        return streams.streamFactory->CreateStreamSubscription(origins.back());
    };
    const struct {
        const char* name;
        std::vector<std::string> lines;
        int64_t maximum;
        bool found;
    } cases[] = {
        {"none announced", {"", ""}, 800, false},
        {"one with a maximum", {"a=x-playout-delay:200 1.5 500\n", ""}, 300, true},
        {"the smaller room wins", {"a=x-playout-delay:200 1.5 500\n", "a=x-playout-delay:100 1.5 250\n"}, 150, true},
        {"one without a maximum", {"a=x-playout-delay:200 1.5 500\n", "a=x-playout-delay:100\n"}, 300, false},
        {"only one without a maximum", {"a=x-playout-delay:100\n"}, 800, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::shared_ptr<webrtc::IStreamSubscription>> subscriptions;
        for (const auto& line : c.lines) {
            subscriptions.push_back(subscription(line));
        }
        // Starts as the opposite of the expected answer, so a call that left the flag untouched
        // would fail the check.
        bool found = !c.found;
        EXPECT_EQ(
            playoutdelay::PlayoutDelayOffsetControllerFactory::TryGetMaximumPlayoutDelayOffset(subscriptions, &found)
                .count(),
            c.maximum);
        EXPECT_EQ(found, c.found);
    }
}

}  // namespace
}  // namespace media
}  // namespace tavrin
