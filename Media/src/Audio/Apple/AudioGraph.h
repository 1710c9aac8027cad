/*
 * Joins audio output and microphone capture to the media pipeline through one full-duplex Core
 * Audio graph, so both directions share an IO unit and a running state. Playback is pulled: the IO
 * thread enters PlaybackCallback when it needs samples from the registered sources. Capture is
 * pushed: the IO thread enters RecordingCallback, and payloads reach subscribers through
 * captureSubject_. Reconfiguring the IO unit follows a fixed order: stop, uninitialize, change,
 * initialize, start. The out-parameters of the Ensure methods report the earlier state, so a
 * caller can restore just what it interrupted.
 */
#pragma once

#include "Audio/Apple/CoreAudioDevice.h"
#include "Platform/AudioToolbox/AudioToolboxTypes.h"

#include "Common/Disposable/IDisposable.h"
#include "Common/Observable/IObservable.h"
#include "Common/Threading/SafeStartStop.h"
#include "Media/Audio/PolarPattern.h"
#include "Media/MediaStatus.h"
#include "Pipeline/MediaProtocol.h"
#include "Pipeline/SourceDeviceFacingMode.h"
#include "Pipeline/SourceDeviceLocation.h"

#include <boost/optional.hpp>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tavrin {
namespace disposable {
// A forward declaration is enough for types held through shared_ptr. IDisposable is included in
// full because destroying a unique_ptr member needs the complete type.
class DisposableFactory;
}  // namespace disposable
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace logging {
class Logger;
}  // namespace logging
namespace memory {
class BufferFactory;
}  // namespace memory
namespace observable {
class ObservableFactory;
}  // namespace observable
namespace os {
class IAppPermissions;
namespace event {
class IApplicationStatusChangeNotifier;
}  // namespace event
}  // namespace os
namespace pipeline {
class Payload;
class PayloadFactory;
}  // namespace pipeline
namespace threading {
class ThreadsafeDispatcher;
template <typename TDispatcher>
class WaitableDispatcher;
}  // namespace threading
namespace media {
class IDeviceIdCompositionStrategy;
class ISourceDeviceEnumerator;
class ISourceDeviceInfo;
class SourceDeviceInfo;
namespace audio {
class AudioPullSourceRegistry;
class IAudioPullSource;
namespace apple {

class IAudioSession;

// The one audio unit graph of the device audio layer, carrying both directions: the pull sources of
// the remote streams through 32 de-interleaving converters, a mixer and an output converter to the
// IO unit's output, and the microphone from the IO unit's input to the capture subscribers, one PCM
// payload per input callback. Every change of its state runs on its dispatcher; the IO thread only
// reads the pull-source list, under its own mutex.
class AudioGraph final : public observable::IObservable<std::shared_ptr<pipeline::Payload>, MediaStatus> {
public:
    enum class InputOutputUnitType : uint32_t {
        Regular = 0,
        VoiceProcessing = 1,
    };

    using AudioStreamBasicDescription = platform::audiotoolbox::AudioStreamBasicDescription;
    using AudioUnit = platform::audiotoolbox::AudioUnit;
    using AUNode = platform::audiotoolbox::AUNode;
    using OSStatus = platform::audiotoolbox::OSStatus;
    using Dispatcher = threading::WaitableDispatcher<threading::ThreadsafeDispatcher>;

    static constexpr pipeline::MediaProtocol kPlaybackProtocol = pipeline::MediaProtocol::kPcm;
    static constexpr uint32_t kPlaybackChannels = 2;
    // Playback and render differ in rate as well as in protocol, so frame counts do not carry over
    // between them: 10 ms is 480 frames here but 441 at kRenderSampleRate.
    static constexpr uint64_t kPlaybackSampleRate = 48000;
    static constexpr pipeline::MediaProtocol kRenderProtocol = pipeline::MediaProtocol::kPcmD;
    static constexpr uint32_t kRenderChannels = 2;
    static constexpr uint64_t kRenderSampleRate = 44100;
    static constexpr uint64_t kCaptureSampleRate = 44100;
    // Not a count of sample frames, unlike the callbacks' frames argument: 25 per second is one
    // per 40 ms, which spans 1764 sample frames at the capture rate.
    static constexpr uint64_t kDefaultFramesPerSecond = 25;
    // On a Core Audio IO unit, element 0 faces the output hardware and element 1 the input
    // hardware. Sound to play enters the input scope of element 0; microphone data leaves the
    // output scope of element 1.
    static constexpr uint32_t kOutputElement = 0;
    static constexpr uint32_t kInputElement = 1;
    // Sizes the bus contexts, converter units and converter nodes alike, so a bus index is valid
    // from 0 to 31 in all three arrays.
    static constexpr uint32_t kMaxNumberOfInputs = 32;
    // An audio unit rejects a render call for more frames than its configured maximum. iOS can ask
    // for 4096 at once while the screen is locked, about 93 ms at 44100 Hz.
    static constexpr uint32_t kMaximumFramesPerSlice = 4096;

    // A Core Audio callback gets a single void* as context, so bus number and graph travel
    // together behind one address. The graph pointer does not own: no callback may still use it
    // once the graph is destroyed.
    struct InputBusContext {
        uint32_t inputBus = 0;
        AudioGraph* audioGraph = nullptr;
    };

    // The constructor is private, so outside code gets a graph already owned by a shared_ptr,
    // which Self and WeakSelf depend on.
    static std::shared_ptr<AudioGraph> Create(
        const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
        const std::shared_ptr<AudioPullSourceRegistry>& pullSourceRegistry,
        const std::shared_ptr<IAudioSession>& audioSession,
        const std::shared_ptr<const ISourceDeviceEnumerator>& sourceDeviceEnumerator,
        const std::shared_ptr<Dispatcher>& dispatcher,
        const std::shared_ptr<const IDeviceIdCompositionStrategy>& deviceIdCompositionStrategy,
        const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
        const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
        const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<const os::event::IApplicationStatusChangeNotifier>& applicationStatusChangeNotifier,
        const std::shared_ptr<const os::IAppPermissions>& appPermissions,
        const std::shared_ptr<logging::Logger>& logger);
    ~AudioGraph() override;

    // Capture: the first subscriber enables capture and starts the graph; returns once the graph has
    // handled the subscriber. Destroying the result removes it.
    std::unique_ptr<disposable::IDisposable> Subscribe(
        observable::Subscriber<std::shared_ptr<pipeline::Payload>, MediaStatus>&& subscriber) override;
    const std::shared_ptr<const observable::ObservableUtilities>& GetUtilities() const override;

    MediaStatus EnsureIsStopped();
    MediaStatus AllowStarted();
    // This handler and the next two return void, so a failed MediaStatus inside them cannot reach
    // the notifier.
    void OnAppDidEnterBackground();
    void OnAppWillEnterForeground();
    void OnAudioPullSourcesChanged();

    // Keep the returned handle: if discarded, it is destroyed at the end of the statement. The
    // graph's own list holds weak pointers and does not keep the source alive.
    std::unique_ptr<disposable::IDisposable> RegisterAudioRenderSource(const std::shared_ptr<IAudioPullSource>& source);

    void EnsureAudioEchoCancelationIsEnabled();
    void EnsureAudioEchoCancelationIsDisabled();

    MediaStatus SetInputDevice(const std::shared_ptr<const ISourceDeviceInfo>& device);
    // A request by characteristics is stored apart from selectedInputDevice_, so what was asked
    // for and what is in use can differ. Each argument may be boost::none.
    MediaStatus SelectInputDeviceByCharacteristics(boost::optional<pipeline::SourceDeviceFacingMode> facingMode,
                                                   boost::optional<pipeline::SourceDeviceLocation> location,
                                                   boost::optional<PolarPattern> polarPattern);
    MediaStatus HandleInputDeviceChange();
    // Reading the input device back is not offered by the platform: always throws.
    void TryGetInputDeviceiOS(std::shared_ptr<SourceDeviceInfo>* device) const;

    // Static because Core Audio takes a plain C function pointer; refCon leads back to the object.
    // It runs on the real-time IO thread, where blocking or slow work causes audible gaps.
    static OSStatus PlaybackCallback(void* refCon, uint32_t* actionFlags,
                                     const platform::audiotoolbox::AudioTimeStamp* timeStamp, uint32_t bus,
                                     uint32_t frames, platform::audiotoolbox::AudioBufferList* data);
    // For an input callback Core Audio passes no samples in data; they have to be fetched with
    // AudioUnitRender. Record accordingly takes no buffer list.
    static OSStatus RecordingCallback(void* refCon, uint32_t* actionFlags,
                                      const platform::audiotoolbox::AudioTimeStamp* timeStamp, uint32_t bus,
                                      uint32_t frames, platform::audiotoolbox::AudioBufferList* data);

    // State for tests.
    InputOutputUnitType GetIoUnitType() const { return ioUnitType_; }
    bool IsCaptureEnabled() const { return captureStartStop_.IsStarted(); }
    // Tells what was asked for, not what is active: a request made while capture is off is merely
    // recorded. It reads a plain bool outside the dispatcher, so call it when no change is in
    // progress.
    bool IsEchoCancelationRequested() const { return isAudioEchoCancelationRequested_; }

private:
    AudioGraph(
        const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
        const std::shared_ptr<AudioPullSourceRegistry>& pullSourceRegistry,
        const std::shared_ptr<IAudioSession>& audioSession,
        const std::shared_ptr<const ISourceDeviceEnumerator>& sourceDeviceEnumerator,
        const std::shared_ptr<Dispatcher>& dispatcher,
        const std::shared_ptr<const IDeviceIdCompositionStrategy>& deviceIdCompositionStrategy,
        const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
        const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
        const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<const os::event::IApplicationStatusChangeNotifier>& applicationStatusChangeNotifier,
        const std::shared_ptr<const os::IAppPermissions>& appPermissions,
        const std::shared_ptr<logging::Logger>& logger);

    std::shared_ptr<AudioGraph> Self();
    // Use this for callbacks stored in the graph's own members: a strong pointer there would form
    // a cycle, and the destructor would never run.
    std::weak_ptr<AudioGraph> WeakSelf();
    MediaStatus DispatchAndGet(std::function<MediaStatus()>&& work, const char* description);

    // Separate from the constructor because no shared_ptr owns the object while that is still
    // running.
    void Initialize();
    MediaStatus SetupAudioGraph();
    // Enabling input or output on an IO unit has to happen before initialization, so such changes
    // need EnsureAudioGraphUninitialized first.
    MediaStatus EnsureAudioGraphInitialized();
    MediaStatus EnsureAudioGraphUninitialized(bool* wasInitialized);
    MediaStatus EnsureStarted();
    MediaStatus EnsureStopped(bool* wasRunning);
    // Both directions share the running graph, so the end of one must not silence the other.
    MediaStatus StopIfNoCaptureSubscribersOrRenderPullSources();
    bool HasActivePullSources();
    // noErr is 0, so a raw OSStatus used as a condition is true on failure.
    bool Check(OSStatus status, const char* call);

    MediaStatus AddIoUnitToAudioGraph(const InputOutputUnitType& type);
    MediaStatus InitializeIoUnit();
    MediaStatus EnableIoUnitRender();
    MediaStatus InitializeMixer();
    MediaStatus InitializeConverter();
    MediaStatus InitializeDeInterleavingConverters();
    // The count must not exceed kMaxNumberOfInputs, as there are no more converters to feed the
    // mixer.
    MediaStatus SetNumberOfEnabledMixerInputs(unsigned long count);
    // An audio unit's type is fixed at creation, so a switch means a new node and unit. Settings
    // made on the old unit are lost and must be applied again.
    MediaStatus EnsureIoUnitType(const InputOutputUnitType& type, bool* changed);
    // Keeps "not settable" apart from "setting failed". T must be the exact type of the property,
    // since Core Audio checks a byte size: a bool has 1 byte where a UInt32 property expects 4.
    template <typename T>
    bool TrySetPropertyIfSettable(const AudioUnit& unit, const uint32_t& property, const uint32_t& scope,
                                  const uint32_t& element, T value, bool* settable, std::string* error) const;

    // The pending flag has to be cleared before the registry is read; cleared afterwards, a change
    // arriving in between would queue no new reaction and be missed.
    void OnPullSourcesReaction();
    MediaStatus EnableRender();
    MediaStatus DisableRender();

    void OnCaptureSubscriptionAdded();
    void OnCaptureSubscriptionRemoved();
    MediaStatus EnsureCaptureEnabled();
    MediaStatus EnsureCaptureDisabled();
    MediaStatus EnableIoUnitCapture();
    MediaStatus DisableIoUnitCapture();
    void Record(uint32_t* actionFlags, const platform::audiotoolbox::AudioTimeStamp* timeStamp, uint32_t bus,
                uint32_t frames);

    // Records the request on the graph's queue, applies it to a running capture and waits for both.
    void RequestAudioEchoCancelation(bool enabled, const char* dispatchName);
    MediaStatus EnableAudioEchoCancelation();
    MediaStatus DisableAudioEchoCancelation();
    // Voice processing and automatic gain control both on, or both off.
    MediaStatus SetVoiceProcessing(bool enabled);

    MediaStatus EnsureInputDeviceIsSelected();
    MediaStatus EnsureInputDeviceIsSelectedByCharacteristics(
        const std::vector<std::shared_ptr<CoreAudioDevice>>& devices);

    const std::shared_ptr<AudioPullSourceRegistry> pullSourceRegistry_;
    const std::shared_ptr<IAudioSession> audioSession_;
    const std::shared_ptr<const ISourceDeviceEnumerator> sourceDeviceEnumerator_;
    const std::shared_ptr<Dispatcher> dispatcher_;
    const std::shared_ptr<const IDeviceIdCompositionStrategy> deviceIdCompositionStrategy_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<const os::event::IApplicationStatusChangeNotifier> applicationStatusChangeNotifier_;
    const std::shared_ptr<const os::IAppPermissions> appPermissions_;
    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<observable::ISubject<std::shared_ptr<pipeline::Payload>, MediaStatus>> captureSubject_;
    // The three stream descriptions are const, so another format needs another graph.
    const AudioStreamBasicDescription playbackStreamDescription_;
    const AudioStreamBasicDescription renderStreamDescription_;
    const AudioStreamBasicDescription recordingStreamDescription_;
    std::array<InputBusContext, kMaxNumberOfInputs> inputBusContexts_;
    threading::SafeStartStop echoCancelationStartStop_;
    threading::SafeStartStop initializationStartStop_;
    threading::SafeStartStop captureStartStop_;
    uint64_t captureSequenceNumber_ = 0;
    // The AUGraph owns its units. Once a node is removed or the graph disposed, the matching unit
    // pointer dangles, so unit and node must be updated together.
    AudioUnit ioAudioUnit_ = nullptr;
    AUNode ioAudioNode_ = 0;
    AudioUnit mixerAudioUnit_ = nullptr;
    AUNode mixerAudioNode_ = 0;
    AudioUnit converterAudioUnit_ = nullptr;
    AUNode converterAudioNode_ = 0;
    // The empty braces matter: without them the array would start with indeterminate pointers
    // instead of null.
    std::array<AudioUnit, kMaxNumberOfInputs> deInterleavingConverterAudioUnits_{};
    std::array<AUNode, kMaxNumberOfInputs> deInterleavingConverterNodes_{};
    platform::audiotoolbox::AUGraph audioUnitGraph_ = nullptr;
    // Must change together with ioAudioUnit_, or the next type comparison works from a stale
    // value.
    InputOutputUnitType ioUnitType_ = InputOutputUnitType::Regular;
    bool isAudioEchoCancelationRequested_ = false;
    // boost::none means no value yet, which 0 could not express because it is a possible offset.
    boost::optional<int64_t> captureTimeOffset_;
    boost::optional<int64_t> expectedNextCaptureTimeStamp_;
    // Holds the magnitude only, with the sign in isRtpOffsetPositive_: an offset of -480 is 480
    // with false. Read and write the two together.
    boost::optional<uint64_t> rtpOffset_;
    bool isRtpOffsetPositive_ = true;
    boost::optional<uint64_t> expectedNextRtpTimeStamp_;
    // An entry can expire while listed, so lock() must be checked for null before use.
    std::vector<std::weak_ptr<IAudioPullSource>> activePullSources_;
    // Hold it briefly: the IO thread waits on it and has a deadline for each slice.
    std::mutex activePullSourcesMutex_;
    // One pull-source reaction at most waits on the dispatcher: it reads the registry when it runs.
    std::atomic<bool> pullSourceReactionPending_{false};
    std::unique_ptr<disposable::IDisposable> pullSourcesChangedRegistration_;
    // Going from 0 to 1 enables capture; going from 1 to 2 finds it already running.
    size_t numberOfCaptureSubscribers_ = 0;
    uint32_t inputDeviceSelectionMode_ = 0;
    std::shared_ptr<const ISourceDeviceInfo> requestedInputDevice_;
    std::shared_ptr<CoreAudioDevice> selectedInputDevice_;
    boost::optional<pipeline::SourceDeviceFacingMode> requestedFacingMode_;
    boost::optional<pipeline::SourceDeviceLocation> requestedLocation_;
    boost::optional<PolarPattern> requestedPolarPattern_;
    // Members are destroyed in reverse order, so these two registrations go first, while the state
    // their handlers use still exists.
    std::unique_ptr<disposable::IDisposable> didEnterBackgroundRegistration_;
    std::unique_ptr<disposable::IDisposable> willEnterForegroundRegistration_;
};

// A scoped enum does not convert to an integer implicitly, so streaming it needs this overload.
// Being in the same namespace, it is found by argument-dependent lookup.
std::ostream& operator<<(std::ostream& stream, const AudioGraph::InputOutputUnitType& type);

}  // namespace apple
}  // namespace audio
}  // namespace media
}  // namespace tavrin
