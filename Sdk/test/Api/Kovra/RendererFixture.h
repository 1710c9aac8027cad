/*
 * Builds a real Renderer on top of fakes, so that tests can drive it and read back what it asked
 * for. RendererFixture fills the service table with factories for these fakes, and Create hands
 * the table to the renderer. Device builders write their calls to one shared list, while the
 * pipeline factory stores one entry for each set of pipelines it builds. Tests push events in from
 * the other side: a surface callback, a latency, or a move to the background. The renderer works
 * on its own dispatcher thread, so a test calls Drain before it reads records that have no lock.
 */
#pragma once

#include "Api/Kovra/DataQualityNotifierBuilderFactory.h"
#include "Api/Kovra/NullTimeShift.h"
#include "Api/Kovra/PayloadPipelineObserverManagerBuilderFactory.h"
#include "Api/Kovra/Renderer.h"
#include "Api/Kovra/RendererServices.h"
#include "Api/Kovra/TimeShiftManager.h"
#include "Sdk/Api/Kovra/DataQualityInfoBuilderFactory.h"

#include "FakePayloadPipelineObserver.h"
#include "SdkTest/FakeWebrtcMediaStream.h"
#include "SdkTest/RecordingTelemetry.h"

#include "CommonTest/FakeApplicationStatus.h"
#include "CommonTest/ManualTimerFactory.h"
#include "CommonTest/SettableTimeProvider.h"
#include "CommonTest/ThreadingTestServices.h"
#include "ProtocolTest/SdpFixtureBuilder.h"
#include "ProtocolTest/SdpTestLines.h"
#include "ProtocolTest/SdpTestObjects.h"

#include "Media/Audio/IAudioRenderDeviceBuilder.h"
#include "Media/Audio/IAudioRenderDeviceControl.h"
#include "Media/IMediaStreamRenderPipelineFactory.h"
#include "Media/IPayloadToNativeFrameConverterStrategy.h"
#include "Media/IPlayerRenderDeviceBuilder.h"
#include "Media/LatencyMonitorFactory.h"
#include "Media/NullRenderDevice.h"
#include "Media/NullRenderDeviceBuilder.h"
#include "Media/PayloadPipelineRenderDeviceFactory.h"
#include "Media/RenderDeviceUtilities.h"
#include "Media/Video/IVideoRenderDeviceBuilder.h"
#include "Media/Video/NativeRenderLayerReferenceFactory.h"
#include "Media/Video/NullVideoRenderDeviceBuilder.h"
#include "Sdk/Api/Common/ObservablePropertyFactory.h"
#include "Sdk/Media/Audio/AudioEchoCancelationMode.h"
#include "Sdk/Media/HardwareAcceleratedDecodingMode.h"
#include "Sdk/Media/NativeFrameHolder.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/OS/IAppPermissions.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"
#include "Common/System/TavrinException.h"
#include "Common/Threading/ProducerConsumerOverflowPolicy.h"
#include "Common/Threading/ThreadsafeDispatcher.h"
#include "Pipeline/PayloadPipelineFactory2.h"
#include "Pipeline/PayloadWithSinkFactory.h"
#include "Pipeline/Switcher.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilterBuilderFactory.h"

#include <boost/uuid/uuid.hpp>

#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace sdk {
namespace test {

// Makes what a function returns.
template <typename T>
class FunctionFactory : public generic::IFactory<T, meta::TypeList<>> {
public:
    // The function runs on every Create, so it decides whether callers get a new object or a
    // shared one. It must not be empty, or Create throws.
    explicit FunctionFactory(std::function<std::shared_ptr<T>()> make) : make_(std::move(make)) {}
    std::shared_ptr<T> Create() const override { return make_(); }

private:
    const std::function<std::shared_ptr<T>()> make_;
};

// What the builders were told, in order, shared by every builder of one test.
struct BuilderCalls {
    // Guards the list, since builders may be used on the renderer's thread while the test takes
    // the calls.
    std::mutex mutex;
    std::vector<std::string> calls;

    void Add(const std::string& call) {
        std::lock_guard<std::mutex> lock(mutex);
        calls.push_back(call);
    }
    // Returns the calls and empties the list in one locked step, so each Take covers just the time
    // since the last. After "audio fps 50" and "audio build", the first Take returns both and a
    // second one returns nothing.
    std::vector<std::string> Take() {
        std::lock_guard<std::mutex> lock(mutex);
        return std::exchange(calls, {});
    }
};

// A control of an audio device, under a wrapping control of another kind.
class RecordingAudioControl : public media::audio::IAudioRenderDeviceControl {
public:
    explicit RecordingAudioControl(std::shared_ptr<BuilderCalls> calls) : calls_(std::move(calls)) {}
    // No wrapped control: a search through nested controls stops here.
    boost::optional<std::shared_ptr<media::IRenderDeviceControl>> GetWrappedControl() const override {
        return boost::none;
    }
    // An unset mode is written as -1 to keep it apart from the numbers of real modes; otherwise
    // the text holds the enum's numeric value.
    void SetAudioEchoCancelationMode(const boost::optional<media::audio::AudioEchoCancelationMode>& mode) override {
        calls_->Add("control mode " + std::to_string(mode ? static_cast<int>(*mode) : -1));
    }
    void Apply() override { calls_->Add("control apply"); }

private:
    const std::shared_ptr<BuilderCalls> calls_;
};

// Not an audio control itself, so code that wants the audio one has to follow GetWrappedControl to
// the inner object. It keeps that object alive.
class WrappingControl : public media::IRenderDeviceControl {
public:
    explicit WrappingControl(std::shared_ptr<media::IRenderDeviceControl> inner) : inner_(std::move(inner)) {}
    boost::optional<std::shared_ptr<media::IRenderDeviceControl>> GetWrappedControl() const override { return inner_; }

private:
    const std::shared_ptr<media::IRenderDeviceControl> inner_;
};

// A device that matters only for its control: payloads are dropped and the state is null. A test
// puts it into the fixture's audioDevice_ to have the audio builder return it.
class DeviceWithControl : public media::IRenderDevice {
public:
    explicit DeviceWithControl(std::shared_ptr<media::IRenderDeviceControl> control) : control_(std::move(control)) {}
    void Render(const std::shared_ptr<pipeline::Payload>&) override {}
    std::shared_ptr<media::IRenderDeviceState> GetState() const override { return nullptr; }
    std::shared_ptr<media::IRenderDeviceControl> GetRenderDeviceControls() override { return control_; }

private:
    const std::shared_ptr<media::IRenderDeviceControl> control_;
};

class RecordingAudioBuilder : public media::audio::IAudioRenderDeviceBuilder {
public:
    // The device is given from outside and returned by every build, so a test can recognise it by
    // pointer. Two builds log "audio build" twice but yield the same device.
    RecordingAudioBuilder(std::shared_ptr<BuilderCalls> calls, std::shared_ptr<media::IRenderDevice> device)
        : calls_(std::move(calls)), device_(std::move(device)) {}
    std::shared_ptr<media::IRenderDevice> BuildRenderDevice() override {
        calls_->Add("audio build");
        return device_;
    }
    // Each setter logs its value and returns the builder, so the list shows the order of a chained
    // setup as well as its values. Nothing is applied to the device.
    IAudioRenderDeviceBuilder& WithFramesPerSecond(uint32_t value) override {
        calls_->Add("audio fps " + std::to_string(value));
        return *this;
    }
    IAudioRenderDeviceBuilder& WithAudioChannels(pipeline::audio::AudioChannels channels) override {
        calls_->Add("audio channels " + std::to_string(static_cast<int>(channels)));
        return *this;
    }
    IAudioRenderDeviceBuilder& WithAudioSampleRate(uint32_t value) override {
        calls_->Add("audio rate " + std::to_string(value));
        return *this;
    }
    // Enums are logged by number, as in "audio echo 1" for the enumerator with value 1, so
    // expectations must convert in the same way.
    IAudioRenderDeviceBuilder& WithAudioEchoCancelationMode(media::audio::AudioEchoCancelationMode mode) override {
        calls_->Add("audio echo " + std::to_string(static_cast<int>(mode)));
        return *this;
    }

private:
    const std::shared_ptr<BuilderCalls> calls_;
    const std::shared_ptr<media::IRenderDevice> device_;
};

// A video device builder; the last one built keeps the surface callback it was given, for the test to call
// as the device's own thread would.
class RecordingVideoBuilder : public media::video::IVideoRenderDeviceBuilder {
public:
    // The slot for the surface callback belongs to the fixture and outlives the builder, so a test
    // can still call it after the builder is gone.
    RecordingVideoBuilder(std::shared_ptr<BuilderCalls> calls,
                          std::shared_ptr<NativeRenderLayerReadyCallback> surfaceReady)
        : calls_(std::move(calls)), surfaceReady_(std::move(surfaceReady)) {}
    // Goes through the video variant, so either way of building logs "video build" exactly once.
    std::shared_ptr<media::IRenderDevice> BuildRenderDevice() override { return BuildVideoRenderDevice(); }
    // The layer is logged as the stream operator prints it; a test has to format its expected
    // layer likewise.
    IVideoRenderDeviceBuilder& WithNativeRenderLayer(
        const std::shared_ptr<media::video::NativeRenderLayerReference>& layer) override {
        std::ostringstream text;
        text << "video layer " << layer->GetLayer();
        calls_->Add(text.str());
        return *this;
    }
    // Writes over what an earlier builder stored in the shared slot. The log notes only that a
    // callback was set, because a function cannot be compared.
    IVideoRenderDeviceBuilder& WithNativeRenderLayerReadyCallback(
        const NativeRenderLayerReadyCallback& callback) override {
        calls_->Add("video layer callback");
        *surfaceReady_ = callback;
        return *this;
    }
    IVideoRenderDeviceBuilder& WithAspectRatioMode(media::video::AspectRatioMode mode) override {
        calls_->Add("video aspect " + std::to_string(static_cast<int>(mode)));
        return *this;
    }
    IVideoRenderDeviceBuilder& WithAutoMirroring() override {
        calls_->Add("video mirroring");
        return *this;
    }
    IVideoRenderDeviceBuilder& WithPreferredRenderDeviceType(media::video::VideoRenderDeviceType type) override {
        calls_->Add("video type " + std::to_string(static_cast<int>(type)));
        return *this;
    }
    // Makes a new device each time, unlike the audio builder, so devices from two builds can be
    // told apart by pointer.
    std::shared_ptr<media::video::IVideoRenderDevice> BuildVideoRenderDevice() override {
        calls_->Add("video build");
        return std::make_shared<media::NullRenderDevice>();
    }

private:
    const std::shared_ptr<BuilderCalls> calls_;
    const std::shared_ptr<NativeRenderLayerReadyCallback> surfaceReady_;
};

// Logs nothing and builds no device. It exists so that the streaming path has a builder to pass
// on, which the pipeline fake checks for null.
class PlayerBuilder : public media::IPlayerRenderDeviceBuilder {
public:
    PlayerBuilder& WithPlaylist(const system::Uri&) override { return *this; }
    PlayerBuilder& WithWidevineServiceCertificate(const system::Uri&) override { return *this; }
    std::shared_ptr<media::IRenderDevice> BuildRenderDevice() override { return nullptr; }
};

// Render pipelines over one recording stream per audio and video track. The pipelines follow the
// playout-delay override for their life, as real ones do, and report the effective delay on a subject.
class FakeRenderPipelineFactory : public media::IMediaStreamRenderPipelineFactory {
public:
    // What one creation was given. The streaming path sets only its own flag, so the other fields
    // then keep the defaults below and say nothing about the renderer.
    struct Call {
        bool streaming = false;
        // True only when the optional is set and its pointer is not null, so a set optional
        // holding null counts as no device.
        bool hasAudioDevice = false;
        bool hasVideoDevice = false;
        std::shared_ptr<media::IRenderDevice> audioDevice;
        std::shared_ptr<media::video::IVideoRenderDevice> videoDevice;
        size_t audioObservers = 0;
        size_t videoObservers = 0;
        // Tells whether the monitor passed for audio is the very object in rendererLatencyMonitor,
        // not merely one like it.
        bool audioMonitorIsTheRenderers = false;
        bool videoMonitorIsTheRenderers = false;
        media::HardwareAcceleratedDecodingMode decodingMode = media::HardwareAcceleratedDecodingMode::Automatic;
        media::RenderPipelineDecodeMode decodeMode = media::RenderPipelineDecodeMode::kNormal;
    };

    // The subject is public so that a test can send delays through it as the pipelines would.
    explicit FakeRenderPipelineFactory(std::shared_ptr<observable::ObservableFactory> observables)
        : effectiveDelay(observables->CreateSubject<std::chrono::milliseconds, std::exception>()) {}

    std::unique_ptr<media::MediaStreamRenderPipelines> CreateForWebrtcMediaStream(
        const std::shared_ptr<webrtc::IMediaStream>& stream,
        const boost::optional<std::shared_ptr<media::IRenderDevice>>& audioRenderDevice,
        const boost::optional<std::shared_ptr<media::video::IVideoRenderDevice>>& videoRenderDevice,
        const Observers& audioObservers, const Observers& videoObservers,
        const std::shared_ptr<media::ILatencyMonitor>& audioLatencyMonitor,
        const std::shared_ptr<media::ILatencyMonitor>& videoLatencyMonitor,
        const boost::optional<std::shared_ptr<protocol::telemetry::ITelemetryEventNotifier>>&,
        const boost::optional<std::shared_ptr<protocol::telemetry::ITelemetryEventNotifier>>&,
        const std::shared_ptr<const protocol::telemetry::ITelemetryMetricObserver>&,
        const std::shared_ptr<PlayoutDelayOverride>& playoutDelayOverride,
        media::HardwareAcceleratedDecodingMode decodingMode,
        std::shared_ptr<EffectivePlayoutDelay>* effectivePlayoutDelay,
        media::RenderPipelineDecodeMode decodeMode) const override {
        // Comes before anything is recorded, so calls lists only creations that went through.
        if (throwOnCreate) {
            throw std::runtime_error("pipelines cannot be built");
        }
        Call call;
        call.hasAudioDevice = audioRenderDevice && *audioRenderDevice;
        call.hasVideoDevice = videoRenderDevice && *videoRenderDevice;
        call.audioDevice = audioRenderDevice ? *audioRenderDevice : nullptr;
        call.videoDevice = videoRenderDevice ? *videoRenderDevice : nullptr;
        call.audioObservers = audioObservers.size();
        call.videoObservers = videoObservers.size();
        // Compares pointers, so the fixture has to set rendererLatencyMonitor before the first
        // creation.
        call.audioMonitorIsTheRenderers = audioLatencyMonitor == rendererLatencyMonitor;
        call.videoMonitorIsTheRenderers = videoLatencyMonitor == rendererLatencyMonitor;
        call.decodingMode = decodingMode;
        call.decodeMode = decodeMode;
        calls.push_back(call);
        // The handler captures the shared record and not the factory, so a late value still has
        // somewhere to go when the factory is gone.
        auto subscription = playoutDelayOverride->Subscribe(
            observable::Subscriber<boost::optional<std::chrono::milliseconds>, std::exception>(
                [overrides = overrides](const boost::optional<std::chrono::milliseconds>& value) {
                    std::lock_guard<std::mutex> lock(overrides->mutex);
                    // No override is stored as -1: a value of 250 ms followed by a reset reads
                    // 250, -1.
                    overrides->values.push_back(value ? value->count() : -1);
                }));
        // When switched off, the caller's pointer is left as it was, which lets a test cover
        // pipelines that report no effective delay.
        if (reportsEffectiveDelay) {
            *effectivePlayoutDelay = effectiveDelay;
        }
        // The pipelines take over the subscription, which ties it to their life and not to this
        // call.
        return Pipelines(stream, std::move(subscription));
    }

    // Takes no devices, observers or playout delay, so there is nothing to subscribe to and the
    // pipelines hold no disposable.
    std::unique_ptr<media::MediaStreamRenderPipelines> CreateForStreamingMediaStream(
        const std::shared_ptr<webrtc::IMediaStream>& stream,
        const std::shared_ptr<media::IPlayerRenderDeviceBuilder>& builder) const override {
        Call call;
        call.streaming = builder != nullptr;
        calls.push_back(call);
        return Pipelines(stream, nullptr);
    }

    // Kept apart from the factory with its own lock, because the subscriptions share it and may
    // write from another thread.
    struct Overrides {
        std::mutex mutex;
        std::vector<int64_t> values;
    };

    // Copies under the lock and keeps the values, so unlike BuilderCalls::Take a later call
    // returns the earlier values again.
    std::vector<int64_t> OverridesSeen() const {
        std::lock_guard<std::mutex> lock(overrides->mutex);
        return overrides->values;
    }

    // Mutable because the creation methods are const in the interface. There is no lock, so read
    // it after the renderer's queue has been drained.
    mutable std::vector<Call> calls;
    // Belongs to the latest pipelines only; each creation replaces the list.
    mutable std::vector<std::shared_ptr<FakeWebrtcStream>> audioSubscriptions;
    std::shared_ptr<Overrides> overrides = std::make_shared<Overrides>();
    std::shared_ptr<observable::ISubject<std::chrono::milliseconds, std::exception>> effectiveDelay;
    std::shared_ptr<media::ILatencyMonitor> rendererLatencyMonitor;
    // Set this and throwOnCreate before the renderer builds its pipelines; they are read at each
    // creation and do not affect pipelines already made.
    bool reportsEffectiveDelay = true;
    bool throwOnCreate = false;

private:
    // Makes one fake stream for each audio track and keeps a second reference to it, so a test can
    // inspect what the renderer does to it. The video list is passed empty. Whatever is in held
    // lives on inside the result.
    std::unique_ptr<media::MediaStreamRenderPipelines> Pipelines(const std::shared_ptr<webrtc::IMediaStream>& stream,
                                                                 std::unique_ptr<disposable::IDisposable> held) const {
        media::MediaStreamRenderPipelines::StreamSubscriptions audio;
        // Without this, a second creation for a stream with two audio tracks would leave four
        // entries, and index 0 would point at the old pipelines.
        audioSubscriptions.clear();
        for (size_t track = 0; track < stream->GetAudioTracks().size(); ++track) {
            audioSubscriptions.push_back(std::make_shared<FakeWebrtcStream>());
            audio.push_back(audioSubscriptions.back());
        }
        return std::make_unique<media::MediaStreamRenderPipelines>(
            std::move(audio), media::MediaStreamRenderPipelines::StreamSubscriptions(), std::move(held));
    }
};

// Answers every seek with the one time shift it was given and writes the request down as text, so
// tests need no replay behind it.
class FakeTimeShiftManager : public api::kovra::TimeShiftManager {
public:
    explicit FakeTimeShiftManager(std::shared_ptr<tavrin::kovra::TimeShift> timeShift)
        : timeShift_(std::move(timeShift)) {}

    // The time is written in the ticks of TimePoint and the observers only by number, for example
    // "at 5000 video 1 audio 2".
    std::shared_ptr<tavrin::kovra::TimeShift> CreateNewTimeShiftAt(const TimePoint& time, const Observers& video,
                                                                   const Observers& audio,
                                                                   const std::shared_ptr<MutedObservable>&) override {
        seeks.push_back("at " + std::to_string(time.time_since_epoch().count()) + " video " +
                        std::to_string(video.size()) + " audio " + std::to_string(audio.size()));
        return timeShift_;
    }
    // Written like "offset 1500 origin 0 video 1 audio 1", with the origin by number. This variant
    // also keeps the muted observable, so a test can follow it; a seek by time leaves lastMuted
    // alone.
    std::shared_ptr<tavrin::kovra::TimeShift> CreateNewTimeShiftAtOffset(
        const std::chrono::milliseconds& offset, tavrin::kovra::SeekOrigin origin, const Observers& video,
        const Observers& audio, const std::shared_ptr<MutedObservable>& muted) override {
        seeks.push_back("offset " + std::to_string(offset.count()) + " origin " +
                        std::to_string(static_cast<int>(origin)) + " video " + std::to_string(video.size()) +
                        " audio " + std::to_string(audio.size()));
        lastMuted = muted;
        return timeShift_;
    }
    // The text shows which optionals were set, such as "audio/-" when there is no video. A set
    // optional holding null still reads "audio", while the stored device is then null. Earlier
    // texts stay, but the device fields keep just the latest pair.
    void SetRenderers(const boost::optional<std::shared_ptr<media::IRenderDevice>>& audio,
                      const boost::optional<std::shared_ptr<media::video::IVideoRenderDevice>>& video) override {
        renderers.push_back(std::string(audio ? "audio" : "-") + "/" + (video ? "video" : "-"));
        audioDevice = audio ? *audio : nullptr;
        videoDevice = video ? *video : nullptr;
    }
    void StopAll() override { ++stopAlls; }
    // Returns a reference to a member, so it is valid only while this manager lives.
    const std::shared_ptr<pipeline::Switcher>& GetAudioSwitcher() const override { return audioSwitcher; }
    const std::shared_ptr<pipeline::Switcher>& GetVideoSwitcher() const override { return videoSwitcher; }

    std::vector<std::string> seeks;
    std::vector<std::string> renderers;
    // The devices replays render into, as last set.
    std::shared_ptr<media::IRenderDevice> audioDevice;
    std::shared_ptr<media::video::IVideoRenderDevice> videoDevice;
    // Declared before the switchers because their initialisers use it.
    const std::shared_ptr<logging::Logger> logger = std::make_shared<logging::Logger>("TimeShift", boost::none, false);
    const std::shared_ptr<pipeline::Switcher> audioSwitcher = std::make_shared<pipeline::Switcher>(logger);
    const std::shared_ptr<pipeline::Switcher> videoSwitcher = std::make_shared<pipeline::Switcher>(logger);
    std::shared_ptr<MutedObservable> lastMuted;
    int stopAlls = 0;

private:
    const std::shared_ptr<tavrin::kovra::TimeShift> timeShift_;
};

// The application in the foreground until the test sends it to the background.
class ControllableApplicationStatus : public tavrin::test::FakeApplicationStatus {
public:
    // The caller must hold the returned registration and let go of it to stop listening. The
    // handler is shared by pointer, so registering works from a const method.
    std::unique_ptr<disposable::IDisposable> RegisterDidEnterBackgroundNotificationHandler(
        const ListenerType& listener) const override {
        return background_->AddListener(listener, "background");
    }
    std::unique_ptr<disposable::IDisposable> RegisterWillEnterForegroundNotificationHandler(
        const ListenerType& listener) const override {
        return foreground_->AddListener(listener, "foreground");
    }
    // Only raises the event; nothing else in this object changes, so other status queries answer
    // as before.
    void EnterBackground() { background_->Trigger(); }
    void EnterForeground() { foreground_->Trigger(); }
    // Adds up both events: one listener for each gives 2. A test can compare the count before and
    // after a renderer's life to see whether it unregistered.
    uint64_t Listeners() const { return background_->GetListenerCount() + foreground_->GetListenerCount(); }

private:
    const std::shared_ptr<event::EventHandler<>> background_ =
        std::make_shared<event::EventHandler<>>(std::make_shared<const disposable::DisposableFactory>());
    const std::shared_ptr<event::EventHandler<>> foreground_ =
        std::make_shared<event::EventHandler<>>(std::make_shared<const disposable::DisposableFactory>());
};

// Only background playback can be switched by a test; both kinds of recording are always refused.
class Permissions : public os::IAppPermissions {
public:
    bool CanPlayAudioInBackground() const override { return canPlayAudioInBackground; }
    bool CanRecordAudioInBackground() const override { return false; }
    bool CanRecordVideoInBackground() const override { return false; }
    // Atomic so that the test can change it while the renderer's thread asks.
    std::atomic<bool> canPlayAudioInBackground{false};
};

// Converts every payload to a frame at a fixed address, or none when told.
class FixedFrameConverter : public media::IPayloadToNativeFrameConverterStrategy {
public:
    explicit FixedFrameConverter(bool converts) : converts_(converts) {}
    // The handler runs before this returns true, and does not run at all when the answer is false.
    // The payload is not looked at, so even a null one converts.
    bool TryConvertToNativeFrame(const std::shared_ptr<const pipeline::Payload>&,
                                 const NativeFrameHandler& handler) override {
        if (!converts_) {
            return false;
        }
        // No frame lies behind this address. It may be passed on and compared, but not read.
        handler(media::NativeFrameHolder(reinterpret_cast<media::NativeFrame*>(0x4000), nullptr));
        return true;
    }

private:
    const bool converts_;
};

// The latency comes solely from the test: Report sends it to whoever subscribed, and sources added
// by the renderer are ignored, so they cannot mix in values of their own.
class LatencyMonitor : public media::ILatencyMonitor {
public:
    explicit LatencyMonitor(std::shared_ptr<observable::ISubject<std::chrono::milliseconds, std::exception>> subject)
        : subject_(std::move(subject)) {}
    std::shared_ptr<observable::IObservable<std::chrono::milliseconds, std::exception>> GetLatency() const override {
        return subject_;
    }
    void AddSource(const std::shared_ptr<LatencyObservable>&) override {}
    void Print(std::ostream* stream) const override { *stream << "LatencyMonitor[]"; }
    void Report(std::chrono::milliseconds latency) { subject_->OnNext(latency); }

private:
    const std::shared_ptr<observable::ISubject<std::chrono::milliseconds, std::exception>> subject_;
};

// A renderer over fakes of its devices and pipelines, on a producer-consumer dispatcher of its own.
class RendererFixture {
public:
    // Wires the services to the fakes. Many factories capture the fixture and read its members
    // when they are called, so the fixture must outlive the renderer, while a test can still
    // change such members after construction.
    RendererFixture() {
        auto services = std::make_shared<api::kovra::RendererServices>();
        services->dispatcherFactory = threading_.dispatcherFactory;
        services->disposableFactory = disposables_;
        services->observableFactory = observables_;
        services->observablePropertyFactory =
            std::make_shared<const api::common::ObservablePropertyFactory>(observables_);
        services->applicationStatusChangeNotifier = applicationStatus_;
        services->appPermissions = permissions_;
        services->renderDeviceUtilities = std::make_shared<media::RenderDeviceUtilities>(
            std::make_shared<event::EventHandlerFactory>(disposables_),
            std::make_shared<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>(logger_),
            std::make_shared<media::PayloadPipelineRenderDeviceFactory>(logger_));
        services->producerConsumerThreadFilterBuilderFactory =
            std::make_shared<const pipeline::threading::ProducerConsumerThreadFilterBuilderFactory>(
                std::make_shared<const pipeline::PayloadWithSinkFactory>(), threading_.producerConsumerThreadFactory);
        // Keeps every observer in the order of creation, so a test can reach the ones the renderer
        // made for itself.
        services->createPayloadPipelineObserver = [this] {
            auto observer = std::make_shared<FakePayloadPipelineObserver>();
            observers_.push_back(observer);
            return observer;
        };
        // Returns the observer itself without a wrapper, so what a test finds in observers_ is the
        // object the pipelines see.
        services->createDelegatingPayloadPipelineObserver =
            [](const std::shared_ptr<media::IPayloadPipelineObserver>& observer) { return observer; };
        services->latencyMonitorFactory = std::make_shared<media::LatencyMonitorFactory>(observables_, disposables_);
        // The entry is made when the builder is created, not when it builds a device, so it shows
        // that the renderer chose the silent path.
        services->nullRenderDeviceBuilderFactory =
            std::make_shared<FunctionFactory<media::IRenderDeviceBuilder>>([this] {
                builderCalls_->Add("null audio");
                return std::make_shared<media::NullRenderDeviceBuilder>();
            });
        services->nullVideoRenderDeviceBuilderFactory =
            std::make_shared<FunctionFactory<media::video::IVideoRenderDeviceBuilder>>([this] {
                builderCalls_->Add("null video");
                return std::make_shared<media::video::NullVideoRenderDeviceBuilder>(eventHandlerFactory_, nullptr);
            });
        // Reads audioDevice_ at the time of the call: a test that swaps the device has to do so
        // before the renderer asks for an audio builder.
        services->audioRenderDeviceBuilderFactory =
            std::make_shared<FunctionFactory<media::audio::IAudioRenderDeviceBuilder>>(
                [this] { return std::make_shared<RecordingAudioBuilder>(builderCalls_, audioDevice_); });
        services->videoRenderDeviceBuilderFactory =
            std::make_shared<FunctionFactory<media::video::IVideoRenderDeviceBuilder>>(
                [this] { return std::make_shared<RecordingVideoBuilder>(builderCalls_, surfaceReady_); });
        services->playerRenderDeviceBuilderFactory =
            std::make_shared<FunctionFactory<media::IPlayerRenderDeviceBuilder>>(
                [] { return std::make_shared<PlayerBuilder>(); });
        services->nativeRenderLayerReferenceFactory =
            std::make_shared<media::video::NativeRenderLayerReferenceFactory>();
        // framesConvert_ is copied into the converter here, so changing it later affects only
        // converters made afterwards.
        services->payloadToNativeFrameConverterStrategyFactory =
            std::make_shared<FunctionFactory<media::IPayloadToNativeFrameConverterStrategy>>(
                [this] { return std::make_shared<FixedFrameConverter>(framesConvert_); });
        services->renderPipelineFactory = pipelines_;
        // Lets the pipeline fake recognise the monitor that Create passes to the renderer.
        pipelines_->rendererLatencyMonitor = latency_;
        // Published as const once complete; tests vary behaviour through the fakes and not by
        // changing the table.
        services_ = services;
    }

    // Audio and video tracks whose descriptions the real-time stack can render, unless told otherwise.
    std::shared_ptr<FakeWebrtcMediaStream> Stream(int audioTracks, int videoTracks, bool renderable = true) {
        FakeWebrtcMediaStream::Tracks tracks;
        // Ids count up from 1, so every track differs and none has the nil id. The counter is one
        // byte wide, enough for 255 tracks.
        uint8_t id = 1;
        // Audio tracks come first: Stream(1, 2) gives audio with id 1, then video with ids 2 and
        // 3.
        for (int track = 0; track < audioTracks + videoTracks; ++track) {
            const auto kind = track < audioTracks ? protocol::sdp::SdpMediaValueType::kAudio
                                                  : protocol::sdp::SdpMediaValueType::kVideo;
            auto fake = std::make_shared<FakeWebrtcTrack>(kind, boost::uuids::uuid{{id++}});
            // Otherwise the description stays as the fake track made it, which lets a test see how
            // the renderer treats tracks it was given no such description for.
            if (renderable) {
                fake->stream->sdp = RenderableSdp();
            }
            tracks.push_back(fake);
        }
        return std::make_shared<FakeWebrtcMediaStream>(tracks);
    }

    // Describes a single video section with VP8, and audio tracks get the same one. The number 96
    // has to match in both lines, since it ties the format in the media line to its codec in the
    // rtpmap line. Each call builds a new object, so tracks do not share one.
    std::shared_ptr<protocol::sdp::Sdp> RenderableSdp() {
        protocol::sdp::test::SdpFixtureBuilder builder(sdpObjects_);
        builder.Section(protocol::sdp::test::SdpTestLines::Media("video", 9, "RTP/AVPF", {96}))
            .Lines({protocol::sdp::test::SdpTestLines::RtpMap(96, "VP8", 90000)});
        return builder.Build();
    }

    // Uses the fixture's one dispatcher, telemetry and latency monitor for every renderer, so
    // records of two renderers in one test would mix. The stream is also kept in webrtcStream_,
    // which holds the latest one.
    std::shared_ptr<api::kovra::Renderer> Create(
        const std::shared_ptr<FakeWebrtcMediaStream>& stream,
        const boost::optional<tavrin::kovra::RendererOptions>& options = boost::none,
        const boost::optional<std::shared_ptr<api::kovra::TimeShiftManager>>& timeShiftManager = boost::none) {
        webrtcStream_ = stream;
        return api::kovra::Renderer::CreateRenderer(timeShiftManager, services_->renderDeviceUtilities,
                                                    dataQualityFactory_, observerManagerFactory_, dispatcher_, nullptr,
                                                    stream, telemetry_, nullptr, latency_, options, services_, logger_);
    }

    // Returns once everything dispatched to the renderer before has run; waits for room in a full queue.
    void Drain() {
        // Lives on this stack and is captured by reference, which works because the method does
        // not return before the task has set it. Calling Drain on the dispatcher's own thread
        // would therefore wait forever.
        std::promise<void> done;
        for (;;) {
            try {
                // Goes to the end of the queue, so it runs after the work already there. Tasks
                // which that work dispatches in turn may land behind it and need another Drain.
                dispatcher_->Dispatch([&done] { done.set_value(); }, "drain");
                break;
            } catch (const system::TavrinException&) {
                // A full queue throws instead of blocking, so the loop gives the consumer a moment
                // to make room and tries again.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        done.get_future().wait();
    }

    // Comes first because the disposables and the dispatcher below are taken from it, and so it is
    // also destroyed last.
    tavrin::test::ThreadingTestServices threading_;
    const std::shared_ptr<const disposable::DisposableFactory> disposables_ = threading_.disposableFactory;
    const std::shared_ptr<observable::ObservableFactory> observables_ = std::make_shared<observable::ObservableFactory>(
        std::make_shared<observable::ObservableUtilities>(disposables_), disposables_);
    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_ =
        std::make_shared<const event::EventHandlerFactory>(disposables_);
    const std::shared_ptr<tavrin::test::ManualTimerFactory> timers_ =
        std::make_shared<tavrin::test::ManualTimerFactory>();
    const std::shared_ptr<logging::Logger> logger_ =
        std::make_shared<logging::Logger>("RendererTest", boost::none, false);
    const std::shared_ptr<const api::kovra::DataQualityNotifierBuilderFactory> dataQualityFactory_ =
        std::make_shared<const api::kovra::DataQualityNotifierBuilderFactory>(
            std::make_shared<const api::kovra::DataQualityInfoBuilderFactory>(), disposables_, eventHandlerFactory_,
            timers_, std::make_shared<tavrin::test::SettableTimeProvider>(), logger_);
    const std::shared_ptr<const api::kovra::PayloadPipelineObserverManagerBuilderFactory> observerManagerFactory_ =
        std::make_shared<const api::kovra::PayloadPipelineObserverManagerBuilderFactory>();
    // Overflow is set to fail, which Drain relies on: a full queue of 100 shows as an exception it
    // can catch. Tests can also use it to have the renderer's own dispatches refused.
    const std::shared_ptr<threading::ThreadsafeDispatcher> dispatcher_ =
        threading_.dispatcherFactory->EnsureThreadSafety(
            threading_.dispatcherFactory->CreateProducerConsumerBasedDispatcher(
                100, "Renderer test", threading::ProducerConsumerOverflowPolicy::Fail, false));
    const std::shared_ptr<RecordingTelemetry> telemetry_ = std::make_shared<RecordingTelemetry>();
    // The test's side of the renderer's latency: call Report on it to feed a value.
    const std::shared_ptr<LatencyMonitor> latency_ =
        std::make_shared<LatencyMonitor>(observables_->CreateSubject<std::chrono::milliseconds, std::exception>());
    const std::shared_ptr<ControllableApplicationStatus> applicationStatus_ =
        std::make_shared<ControllableApplicationStatus>();
    const std::shared_ptr<Permissions> permissions_ = std::make_shared<Permissions>();
    const std::shared_ptr<BuilderCalls> builderCalls_ = std::make_shared<BuilderCalls>();
    // Not const, so that a test can put in a device with controls before the renderer builds its
    // audio.
    std::shared_ptr<media::IRenderDevice> audioDevice_ = std::make_shared<media::NullRenderDevice>();
    // Holds an empty function until a video builder is given a callback; calling it before that
    // throws.
    const std::shared_ptr<media::video::IVideoRenderDeviceBuilder::NativeRenderLayerReadyCallback> surfaceReady_ =
        std::make_shared<media::video::IVideoRenderDeviceBuilder::NativeRenderLayerReadyCallback>();
    const std::shared_ptr<FakeRenderPipelineFactory> pipelines_ =
        std::make_shared<FakeRenderPipelineFactory>(observables_);
    bool framesConvert_ = true;
    protocol::sdp::test::SdpTestObjects sdpObjects_;
    // Filled by the renderer's calls without a lock, so drain the dispatcher before reading it.
    std::vector<std::shared_ptr<FakePayloadPipelineObserver>> observers_;
    std::shared_ptr<FakeWebrtcMediaStream> webrtcStream_;
    std::shared_ptr<const api::kovra::RendererServices> services_;
};

}  // namespace test
}  // namespace sdk
}  // namespace tavrin
